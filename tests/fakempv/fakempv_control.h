#pragma once
// Control functions the fake libmpv exports besides the libmpv names. Tests resolve
// them with dlsym from the same loaded library the player uses.
#include <cstdint>

extern "C" {
typedef void (*fake_reset_fn)();
// All calls since the last reset, one per line: name(arg,arg,...).
typedef const char *(*fake_calls_fn)();
typedef void (*fake_clear_calls_fn)();
// Property values as text; reads convert to the requested format. A property that
// was never set answers MPV_ERROR_PROPERTY_UNAVAILABLE.
typedef void (*fake_set_property_fn)(const char *name, const char *value);
typedef void (*fake_unset_property_fn)(const char *name);
// One track as "key=value;key=value"; "id" and "selected" are numbers.
typedef void (*fake_add_track_fn)(const char *fields);
typedef void (*fake_queue_event_fn)(int event_id, uint64_t reply_userdata, int error);
typedef void (*fake_queue_end_file_fn)(int reason);
typedef void (*fake_queue_property_flag_fn)(const char *name, int value);
typedef void (*fake_queue_property_int64_fn)(const char *name, int64_t value);
typedef void (*fake_queue_log_fn)(const char *prefix, const char *level, const char *text);
// Calls the registered wake-up callback from a separate thread, as libmpv does.
typedef void (*fake_wakeup_fn)();
typedef int (*fake_pending_events_fn)();
typedef int (*fake_live_handles_fn)();
// Result the next mpv_command calls return (default 0).
typedef void (*fake_set_command_result_fn)(int result);
typedef void (*fake_set_create_fails_fn)(int fails);
}
