// The one entry point of liblinvdesktop.so that the tool looks up (window_user.h).
#include "desktop_user.h"
#include "window_user.h"

extern "C" linvhost::desktop::WindowUser* linv_open_window_user(int scale, std::string* why) {
    return linvhost::desktop::DesktopUser::Open(scale, *why).release();
}
