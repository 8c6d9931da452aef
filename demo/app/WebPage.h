#pragma once
// The maker's web page, opened with the desktop's default handler.
#include <string>

// The address from the environment variable HALVANE_WEB_SITE; empty when
// it is not set.
std::string WebSiteAddress();

// Starts "xdg-open" (found on PATH) with the address as its one argument,
// without a shell, and does not wait for it. False when it could not be
// started. Launchers that have ended are reaped by the next call.
bool OpenWithDesktop(const std::string& address);
