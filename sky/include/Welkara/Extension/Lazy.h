#pragma once
// Extension API (decks, sky models, effects, renderer back-ends); hosts include <Welkara/Welkara.h>.
// WK_LAZY<T>: the sky library's process-wide holder, built on first use.
#include <HalvaneCommon/LazyHolder.h>

template <typename T>
using WK_LAZY = HalvaneCommon::LazyHolder<T>;
