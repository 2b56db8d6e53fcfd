// The shared windows (toast, tip bar, message pop-up) live in this library.
