#pragma once
// Sizes and counts read from the configuration, held to what memory, time
// and the renderer can take (a sky box of 2147483647 rows ended the host on
// an escaped bad_array_new_length). A value outside its range is refused
// with one line on the debugger output, "Welkara: <key> must be from
// <smallest> to <largest> (got <value>); using <fallback>.", said once for
// each key and value; the configuration keeps what it holds.
namespace Welkara {

// The key's value when it lies from smallest to largest, the fallback when
// the key is absent or its value does not (a whole number read as the
// configuration reads one: "1e3" is 1, one past int's range its end).
int BoundedConfigInt(const char* key, int fallback, int smallest, int largest);
double BoundedConfigDouble(const char* key, double fallback, double smallest, double largest);

} // namespace Welkara
