#pragma once
// MAROVA_LAZY<T>: the ocean library's process-wide holder, built on first use.
#include <HalvaneCommon/LazyHolder.h>

namespace Marova {

template <typename T>
using MAROVA_LAZY = HalvaneCommon::LazyHolder<T>;

} // namespace Marova
