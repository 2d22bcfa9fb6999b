#pragma once
// Run-time binding of libmpv: two process-wide tables of entry points (client and
// render), each filled by name from its own load of the same library file.
#include <QString>

#include <memory>

#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/render_gl.h>

#include "platform/dynlib.h"

// Library file used when a caller passes an empty path. On Windows this is the
// program's own copy beside the executable.
extern const char *const DefaultMPVLibraryName;

// X(name, required): the 43 client entry points, in lookup order.
#define MPV_CLIENT_ENTRIES(X)            \
    X(mpv_client_api_version, true)      \
    X(mpv_error_string, true)            \
    X(mpv_free, true)                    \
    X(mpv_client_name, true)             \
    X(mpv_client_id, true)               \
    X(mpv_create, true)                  \
    X(mpv_initialize, true)              \
    X(mpv_destroy, true)                 \
    X(mpv_terminate_destroy, true)       \
    X(mpv_create_client, false)          \
    X(mpv_create_weak_client, true)      \
    X(mpv_load_config_file, true)        \
    X(mpv_get_time_us, true)             \
    X(mpv_free_node_contents, true)      \
    X(mpv_set_option, true)              \
    X(mpv_set_option_string, true)       \
    X(mpv_command, true)                 \
    X(mpv_command_node, true)            \
    X(mpv_command_ret, true)             \
    X(mpv_command_string, true)          \
    X(mpv_command_async, true)           \
    X(mpv_command_node_async, true)      \
    X(mpv_abort_async_command, true)     \
    X(mpv_set_property, true)            \
    X(mpv_set_property_string, true)     \
    X(mpv_set_property_async, true)      \
    X(mpv_get_property, true)            \
    X(mpv_get_property_string, true)     \
    X(mpv_get_property_osd_string, true) \
    X(mpv_get_property_async, true)      \
    X(mpv_observe_property, true)        \
    X(mpv_unobserve_property, true)      \
    X(mpv_event_name, true)              \
    X(mpv_event_to_node, true)           \
    X(mpv_request_event, true)           \
    X(mpv_request_log_messages, true)    \
    X(mpv_wait_event, true)              \
    X(mpv_wakeup, true)                  \
    X(mpv_set_wakeup_callback, true)     \
    X(mpv_wait_async_requests, true)     \
    X(mpv_hook_add, true)                \
    X(mpv_hook_continue, true)           \
    X(mpv_get_wakeup_pipe, true)

// The 8 render entry points, all required, in lookup order.
#define MPV_RENDER_ENTRIES(X)                        \
    X(mpv_render_context_create, true)               \
    X(mpv_render_context_set_parameter, true)        \
    X(mpv_render_context_get_info, true)             \
    X(mpv_render_context_set_update_callback, true)  \
    X(mpv_render_context_update, true)               \
    X(mpv_render_context_render, true)               \
    X(mpv_render_context_report_swap, true)          \
    X(mpv_render_context_free, true)

#define MPV_DECLARE_ENTRY(name, required) decltype(&::name) name = nullptr;

struct TMPVClientTable {
    platform::LibraryHandle Handle = nullptr;
    MPV_CLIENT_ENTRIES(MPV_DECLARE_ENTRY)
};

struct TMPVRenderTable {
    platform::LibraryHandle Handle = nullptr;
    MPV_RENDER_ENTRIES(MPV_DECLARE_ENTRY)
};

// The process-wide tables. Filled and cleared on the user-interface thread only.
extern TMPVClientTable MPVClient;
extern TMPVRenderTable MPVRender;

// Owns one libmpv handle. Releasing it is mpv_terminate_destroy (taken from the table
// when the handle was made), which stops the core with its output and joins its
// threads; whatever depends on the handle must be gone before.
struct TMPVHandleRelease {
    decltype(&::mpv_terminate_destroy) Destroy = nullptr;
    void operator()(mpv_handle *handle) const
    {
        if (Destroy)
            Destroy(handle);
    }
};
using TMPVHandle = std::unique_ptr<mpv_handle, TMPVHandleRelease>;

// A new handle of the loaded client library; empty when there is no library or
// mpv_create fails.
TMPVHandle CreateHandle();

// Loads and checks the client library. An accepted library stays mapped until the
// process ends, whatever is released later: threads it started (and those of the
// libraries it loaded, such as the graphics drivers) may still run after its handles
// are gone, and what those libraries hold stays traceable to them. Unloading releases
// the reference and empties the table.
int LoadClientLibrary(const QString &path);
void UnloadClientLibrary();
bool IsClientLibraryLoaded();
int ProbeEngine(const QString &path);

bool LoadRenderLibrary(const QString &path);
void UnloadRenderLibrary();
bool IsRenderLibraryLoaded();
