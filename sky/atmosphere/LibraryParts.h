#pragma once
// The start of the library: every part that LibraryParts.inc lists as
// plugging into the ground registers its hooks.
namespace Welkara {

struct SkyObjectFactories;

// Every part's hooks, into the table given.
void RegisterLibraryParts(SkyObjectFactories& factories);

// Every part's hooks into the process-wide table, the first time only;
// a caller on another thread meanwhile waits until they are all in. The
// façade calls it as it is made, before it makes a stream.
void RegisterLibraryPartsOnce();

} // namespace Welkara
