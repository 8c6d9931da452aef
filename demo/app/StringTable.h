#pragma once
// The program's string table: window title, idle status text, menu prompts
// and the status bar's indicator texts.

// The string with that id, or null when the table has none.
const char* LoadResourceString(int id);
