/*
 * Holds the shared pane pointer, null until a pane is installed.
 */
#include "MessagePane.h"

MessagePane* g_statusBar = nullptr;
