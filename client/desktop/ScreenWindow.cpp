#include "ScreenWindow.h"

#include "core/Client.h"

using namespace Qt::StringLiterals;

namespace vela {

ScreenWindow::ScreenWindow(Client& client, int number) : QWidget(nullptr), m_client(client), m_number(number)
{
    setObjectName(number == 1 ? u"main"_s : u"main"_s + QString::number(number));
}

void ScreenWindow::Load() {}

void ScreenWindow::LoadScreenApps() {}

} // namespace vela
