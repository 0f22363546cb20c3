#pragma once
// VH_FOR_EACH(macro, a, b, c) expands to macro(a) macro(b) macro(c).
// Up to 1024 arguments (each VH_FE_EXPAND level multiplies the rescans by 4).
#define VH_FE_PARENS ()
#define VH_FE_EXPAND(...) VH_FE_EXPAND5(VH_FE_EXPAND5(VH_FE_EXPAND5(VH_FE_EXPAND5(__VA_ARGS__))))
#define VH_FE_EXPAND5(...) VH_FE_EXPAND4(VH_FE_EXPAND4(VH_FE_EXPAND4(VH_FE_EXPAND4(__VA_ARGS__))))
#define VH_FE_EXPAND4(...) VH_FE_EXPAND3(VH_FE_EXPAND3(VH_FE_EXPAND3(VH_FE_EXPAND3(__VA_ARGS__))))
#define VH_FE_EXPAND3(...) VH_FE_EXPAND2(VH_FE_EXPAND2(VH_FE_EXPAND2(VH_FE_EXPAND2(__VA_ARGS__))))
#define VH_FE_EXPAND2(...) __VA_ARGS__

#define VH_FOR_EACH(macro, ...) __VA_OPT__(VH_FE_EXPAND(VH_FE_HELPER(macro, __VA_ARGS__)))
#define VH_FE_HELPER(macro, a1, ...) macro(a1) __VA_OPT__(VH_FE_AGAIN VH_FE_PARENS(macro, __VA_ARGS__))
#define VH_FE_AGAIN() VH_FE_HELPER
