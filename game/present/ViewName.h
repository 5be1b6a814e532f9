#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <typeinfo>

/// The class name of a view ("Popup_Receipt"), which is also its template's default name.
template <class T>
const std::string& ViewName() {
    static const std::string name = [] {
        int status = 0;
        char* demangled = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
        std::string text = status == 0 && demangled ? demangled : typeid(T).name();
        std::free(demangled);
        // Views live in the global namespace; keep only the last part for any that do not.
        size_t colon = text.rfind("::");
        return colon == std::string::npos ? text : text.substr(colon + 2);
    }();
    return name;
}
