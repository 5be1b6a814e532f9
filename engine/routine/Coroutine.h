#pragma once

// The coroutine names the routines use, from <coroutine> where the standard library has it (GCC's
// libstdc++) and from <experimental/coroutine> where it has only that (libc++ 14, the browser
// build's), brought into std so that one spelling serves both.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>

namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::noop_coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
