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
// A START_FILE queued this way names the newest playlist entry at the time it is queued;
// an END_FILE does too, with MPV_ERROR_LOADING_FAILED for an error. Neither brings the
// entry's own property values (see fake_queue_file_loaded and the like for that).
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

// Playlist entries, as libmpv keeps them: every loadfile it accepts (any flags, sync or
// async) makes one with the next id (1, 2, ... after a reset); "replace" drops the others,
// "playlist-clear" keeps the current one, "playlist-remove" and "stop" remove. The
// "playlist" property lists them with filename, id, and current/playing where they hold.
// An entry is current from the loadfile that plays it until it is removed, playing from
// its START_FILE being taken until its END_FILE is.
typedef int64_t (*fake_last_entry_fn)(); // 0 before the first loadfile
// The playlist as text, one entry a line: "id filename[ current][ playing]".
typedef const char *(*fake_playlist_fn)();
// An entry's own property values and track list (text as fake_set_property and
// fake_add_track take them). Its "path" is its file name unless set. They become the
// values reads return when its START_FILE or FILE_LOADED is taken, or at once with
// fake_apply_entry; values the entry applied before them and lacks go unavailable.
typedef void (*fake_entry_set_property_fn)(int64_t entry, const char *name, const char *value);
typedef void (*fake_entry_add_track_fn)(int64_t entry, const char *fields);
typedef void (*fake_apply_entry_fn)(int64_t entry);
// Events of one entry: START_FILE carries an mpv_event_start_file, END_FILE a full
// mpv_event_end_file; FILE_LOADED carries nothing, as in libmpv, but applies the entry's values.
typedef void (*fake_queue_start_file_fn)(int64_t entry);
typedef void (*fake_queue_file_loaded_fn)(int64_t entry);
typedef void (*fake_queue_entry_end_fn)(int64_t entry, int reason, int error);
// Held, queued events are taken only as far as released: mpv_wait_event answers
// MPV_EVENT_NONE once the released ones are out, so one wake-up need not drain the queue.
typedef void (*fake_hold_events_fn)(int hold);
typedef void (*fake_release_events_fn)(int count);
// Events mpv_wait_event would hand out now, and all it has handed out since the reset.
typedef int (*fake_deliverable_events_fn)();
typedef int (*fake_taken_events_fn)();
}
