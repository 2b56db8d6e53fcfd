#pragma once

class QLabel;

namespace vela {

class Client;

// The two account settings as check pictures: automatic login and remembering the password. The
// login panel and the user pop-up each show a pair of their own; both change the same flags and
// files, so they live here once.

// Shows each box on or off by its flag; hovered names the box under the pointer (0 none,
// 1 automatic login, 2 remember password), which shows its pointer-over picture.
void ShowCheckBoxes(const Client& client, QLabel* autoSignInBox, QLabel* rememberPasswordBox,
                    int hovered = 0);

// A click on the automatic-login box or its caption. Turning it on turns remembering on in
// memory, but writes only the automatic-login file.
void ToggleAutoLogin(Client& client);
// A click on the remember-password box or its caption. Turning it off turns automatic login off
// too, and forgets this computer's sign-in token.
void ToggleRememberPassword(Client& client);

} // namespace vela
