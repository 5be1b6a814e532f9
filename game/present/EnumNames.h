#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

/// Declares an enumeration whose member names a view can bind by (UI_Base::Bind):
///
///     class Scene_Lobby : public UI_Scene {
///         BUNGEO_ENUM(Buttons, Btn_Option, Btn_Notice, Btn_GameStart)
///         ...
///     };
///
/// It expands to `enum class Buttons { Btn_Option, Btn_Notice, Btn_GameStart };` and a hidden
/// friend that gives the member names; members count from 0 in order and take no "= value".
/// Inside a class only; at namespace scope use BUNGEO_NAMESPACE_ENUM.
#define BUNGEO_ENUM(Name, ...)                                \
    enum class Name { __VA_ARGS__ };                          \
    friend constexpr std::string_view BungeoEnumNames(Name) { \
        return #__VA_ARGS__;                                  \
    }

#define BUNGEO_NAMESPACE_ENUM(Name, ...)                                \
    enum class Name { __VA_ARGS__ };                                    \
    [[maybe_unused]] constexpr std::string_view BungeoEnumNames(Name) { \
        return #__VA_ARGS__;                                            \
    }

namespace enum_names {

/// "Btn_A, Btn_B,\n Btn_C" → {"Btn_A", "Btn_B", "Btn_C"}.
std::vector<std::string> Split(std::string_view list);

}  // namespace enum_names

/// True for enumerations declared with BUNGEO_ENUM or BUNGEO_NAMESPACE_ENUM.
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
    { BungeoEnumNames(e) } -> std::convertible_to<std::string_view>;
};

/// The member names of a named enumeration, in order (parsed once per enumeration).
template <NamedEnum E>
const std::vector<std::string>& EnumNames() {
    static const std::vector<std::string> names = enum_names::Split(BungeoEnumNames(E{}));
    return names;
}
