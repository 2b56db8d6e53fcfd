#pragma once

namespace vela {

// What the client shows behind the bar (CurrentView).
namespace view {
inline constexpr int WindowsDesktop = 0; // the plain desktop: nothing of ours behind the bar
inline constexpr int Desktop = 1;        // one of the five desktop screens
inline constexpr int Discovery = 2;
inline constexpr int Navigation = 3;
} // namespace view

// Award kinds and operations of AwardPoints.
enum class Award
{
    Coins = 1,
    Points = 2
};
enum class AwardOperation
{
    Add = 1,
    Subtract = 2
};

// What a notice's button does.
namespace notice {
inline constexpr int EndClient = 0;
inline constexpr int RestartClient = 1;
} // namespace notice

} // namespace vela
