#include "WebSchemes.h"

#include <QWebEngineUrlScheme>

namespace vela {

void RegisterWebSchemes()
{
    QWebEngineUrlScheme nubo("nubo");
    nubo.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    // No flags: any page may navigate there (a local scheme would be out of a web page's reach).
    // Nothing is ever loaded from it: its handler judges the request by who started it and calls
    // it off.
    nubo.setFlags({});
    QWebEngineUrlScheme::registerScheme(nubo);
}

} // namespace vela
