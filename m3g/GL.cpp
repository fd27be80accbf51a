/*
 * Builds the driver's function table and holds the one in force, which the inline wrappers call
 * through. Names and argument kinds expand from the same macro list as the Function enum, so an
 * enum value indexes both arrays directly.
 */
#include "m3g/GL.h"

#include <EGL/egl.h>

#include <cstddef>

namespace m3g::gl {

namespace {

using Proc = void (*)();

Proc procAddress(const char* name) {
    return eglGetProcAddress(name);
}

constexpr const char* s_names[] = {
#define M3G_GL_NAME(name, params, args, kinds) #name,
    M3G_GL_FUNCTIONS(M3G_GL_NAME)
#undef M3G_GL_NAME
};

constexpr const char* s_kinds[] = {
#define M3G_GL_KINDS(name, params, args, kinds) kinds,
    M3G_GL_FUNCTIONS(M3G_GL_KINDS)
#undef M3G_GL_KINDS
};

static_assert(sizeof s_names / sizeof s_names[0] == static_cast<size_t>(Function::Count));

}  // namespace

Table driverTable() {
    // Value-initialised, so the palette entries, which the core list below does not cover, start
    // null.
    Table table{};
#define M3G_GL_DRIVER(name, params, args, kinds) table.name = &::gl##name;
    M3G_GL_CORE_FUNCTIONS(M3G_GL_DRIVER)
#undef M3G_GL_DRIVER
    table.GetString = &::glGetString;
    table.GetProcAddress = &procAddress;
    return table;
}

Table g_table = driverTable();

Table install(const Table& table) {
    // Returned by value, so a caller can restore the earlier table by passing it back to install.
    Table previous = g_table;
    g_table = table;
    return previous;
}

const char* functionName(Function function) {
    const auto index = static_cast<size_t>(function);
    // Count itself and anything above it fall back to the placeholder.
    return index < static_cast<size_t>(Function::Count) ? s_names[index] : "?";
}

const char* argumentKinds(Function function) {
    const auto index = static_cast<size_t>(function);
    return index < static_cast<size_t>(Function::Count) ? s_kinds[index] : "";
}

}  // namespace m3g::gl
