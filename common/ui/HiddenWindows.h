#pragma once

class QCoreApplication;

namespace vela {

// A top-level window that is hidden keeps its backing store, a buffer of its size shared with the
// display server (a full-screen one is megabytes), for as long as it lives. Once installed on the
// application, every window that hides gives its buffer back; the window paints a new one when it
// shows again.
void ReleaseBuffersOfHiddenWindows(QCoreApplication& application);

} // namespace vela
