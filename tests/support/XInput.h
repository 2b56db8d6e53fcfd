#pragma once

#include "InstalledWorld.h"

#include <QPoint>
#include <QString>

namespace vela::test {

// The real-display tests drive the programs as a user would, through the X test extension.
inline constexpr int ScreenWidth = 1366;
inline constexpr int ScreenHeight = 768;

// Pixels of a twips point relative to the login panel, laid out in the middle of the screen.
inline QPoint LoginPanelPoint(int dx, int dy)
{
    const int x = (ScreenWidth * 15 - 7020) / 2 + dx;
    const int y = (ScreenHeight * 15 - 4500) / 2 + dy;
    return {x / 15, y / 15};
}

inline void Click(QPoint at, int count = 1)
{
    RunProgram(QStringLiteral("xdotool"),
               {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(count),
                QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
}

// A single click of another button (3: the right one).
inline void ClickButton(QPoint at, int button)
{
    RunProgram(QStringLiteral("xdotool"),
               {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                QStringLiteral("click"), QString::number(button)});
}

inline void Type(const QString& text)
{
    RunProgram(QStringLiteral("xdotool"),
               {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
}

inline void Key(const QString& name)
{
    RunProgram(QStringLiteral("xdotool"), {QStringLiteral("key"), name});
}

// The bar's background, where a double-click ends the client.
inline QPoint BarBackground()
{
    const int barLeft = (ScreenWidth - 6300 / 15) / 2;
    return {barLeft + 2250 / 15, 20 + 3};
}

} // namespace vela::test
