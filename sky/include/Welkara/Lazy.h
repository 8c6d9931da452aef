#pragma once
// WK_LAZY<T>: the sky library's process-wide holder, built on first use.
#include <HalvaneCommon/LazyHolder.h>

template <typename T>
using WK_LAZY = HalvaneCommon::LazyHolder<T>;
