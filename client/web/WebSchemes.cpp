#include "WebSchemes.h"

#include <QWebEngineUrlScheme>

namespace vela {

void RegisterWebSchemes()
{
    QWebEngineUrlScheme nubo("nubo");
    nubo.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    // No flags: any page may navigate there (a local scheme would be out of a web page's reach),
    // and nothing is ever loaded from it, since the filter cancels every such navigation.
    nubo.setFlags({});
    QWebEngineUrlScheme::registerScheme(nubo);
}

} // namespace vela
