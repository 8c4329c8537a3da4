#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into the folders beside this
script.  The seeds are the frames, replies and files of the controller's
documented examples; rerun after changing one and commit the result."""
import os
import re
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def frame(command, payload):
    """An input frame as the controller sends it, padded to a 64-byte report."""
    checksum = sum(payload) & 0xFFFF
    body = bytes([0x55, 0xAA]) + struct.pack("<HH", command, len(payload)) + payload
    body += struct.pack("<H", checksum) + bytes([0x16])
    return body + bytes(64 - len(body))


def raw(report):
    """A raw report in the report target's script: control byte, then bytes."""
    return bytes([(len(report) - 1) << 1]) + report


def framed(command, payload):
    """A framed report in the report target's script."""
    return bytes([(len(payload) << 1) | 1]) + struct.pack("<H", command) + payload


# The factory configuration in the order of the 54-byte configuration
# reply: the 38-byte factory configuration write with the four information
# values (1 to 4) ahead of the opaque block.
FACTORY_WRITE = bytes.fromhex(
    "01 03 43 04 38 04 01 0F 64 00 64 00 64 00 3C 00 28 00 64 00 64 00 00 00 00 00"
    " 02 03 04 00 00 05 00 00 00 00 00 00")
FACTORY_REPLY = FACTORY_WRITE[:26] + struct.pack("<4I", 1, 2, 3, 4) + FACTORY_WRITE[26:]
assert len(FACTORY_WRITE) == 38 and len(FACTORY_REPLY) == 54

CONFIG_REQUEST = frame(0, bytes([5, 0]))   # 55 AA 00 00 02 00 05 00 05 00 16
RESET = frame(6, bytes([0, 0]))            # 55 AA 06 00 02 00 00 00 00 00 16


def realtime(flags=0, status=0):
    """A 29-byte real-time record: readouts, sticks, bar, flags, status."""
    record = struct.pack("<7hBh", 125, -40, 980, 12, -305, 77, 512, 168, -1234)
    record += struct.pack("<8b", 100, -100, 0, 55, 10, -10, 64, -64)
    return record + struct.pack("<BHB", 9, flags, status)


SENSOR_1 = struct.pack("<iiihh", 473977000, 85456000, 4321, 12, -7) + bytes(range(15))
SENSOR_2 = struct.pack("<HI", 2398, 604799000) + bytes(range(16))
assert len(realtime()) == 29 and len(SENSOR_1) == 31 and len(SENSOR_2) == 22


def settings_file():
    """A 272-byte settings file of the factory state, airframe 1."""
    record = bytearray(272)
    record[0] = 20
    struct.pack_into("<ff", record, 4, 109.1, 108.0)
    struct.pack_into("<3fff", record, 40, 1.0, 1.0, 1.0, 1.0, 1.0)
    record[60] = 3
    struct.pack_into("<HH", record, 74, 1, 15)
    struct.pack_into("<ffff", record, 80, 6.0, 4.0, 0.0, 0.0)
    struct.pack_into("<H", record, 96, 1)
    rows = [[100, 100, 100, 100], [100, 100, -100, -100], [-100, 100, 100, -100],
            [100, -100, 100, -100]]
    for i, row in enumerate(rows):
        struct.pack_into("<8i", record, 100 + 32 * i, *(row + [0] * 4))
    struct.pack_into("<fff", record, 228, 1.0, 1.0, 1.0)
    struct.pack_into("<4i", record, 240, 2, 3, 4, 1)
    return bytes(record)


# The session target's actions, by row number (fuzz_session.cpp, ACTIONS).
(DO_RAW, DO_FRAME, DO_ACK, DO_ANSWER, DO_REALTIME, DO_TICK_RECEIVE, DO_TICK_SEND, DO_TICK_CALIB, DO_READ, DO_WRITE, DO_RESET,
 DO_FACTORY, DO_CALIBRATE, DO_REVERSE_BOX, DO_CHECK_SENSOR, DO_EXIT_SENSOR, DO_TAB, DO_LANGUAGE, DO_CONNECT, DO_UNPLUG,
 DO_PLUG_IN, DO_TAKE_AWAY, DO_SELECT, DO_BATTERY, DO_ENTER, DO_AIRFRAME, DO_ANSWER_DIALOG, DO_PUT_FILE, DO_SAVE,
 DO_LOAD) = range(30)
DO_ANSWER_QUESTION = 34
STATUS_RANGE_RUNNING = 8 << 3   # index of status 131 in the real-time action's table


def session_action(name):
    """The row number of the session action `name`, read from the ACTIONS
    table of fuzz_session.cpp, so that rows added by others before it move
    the seeds with them (rerun this script after such a change)."""
    with open(os.path.join(HERE, "..", "fuzz_session.cpp"), encoding="utf-8") as f:
        table = f.read().split("const Action ACTIONS[] = {", 1)[1].split("\n};", 1)[0]
    return re.findall(r'^\s*\{"([^"]+)",', table, re.M).index(name)


DO_RECORD = session_action("toggle MONITOR_RECORD_SWITCH")
DO_WRITE_RECORDING = session_action("write the recording")
DO_TAKE_RECORDING_FOLDER = session_action("take the recording folder away")
DO_FILL_DISK = session_action("fill the disk during a write")
DO_HISTORY_WINDOW = session_action("open or close the history window")
DO_HISTORY_ROWS = session_action("choose rows of the history window's list")
DO_HISTORY_FILTER = session_action("choose a filter of the history window")
DO_HISTORY_BUTTON = session_action("press a button of the history window")
DO_HISTORY_TICK = session_action("tick HISTORY_TIMER")
DO_HISTORY_PAGE = session_action("show a page of the history window")


# A flight recording as the record switch writes it: the header in either
# language, then one line per frame (the time, the shown values, status,
# flags and the raw fields).
SHOWN_KEYS = ([(f"readout{n}", f"Readout {n}", f"读数 {n}") for n in range(1, 10)]
              + [(f"stick{n}", f"Stick {n}", f"摇杆 {n}") for n in range(1, 5)]
              + [(f"value{n}", f"Value {n}", f"数值 {n}") for n in range(1, 5)]
              + [("level", "Level", "等级指示")])
RAW_KEYS = ([(f"raw_readout{n}", f"Raw readout {n}", f"原始读数 {n}") for n in range(1, 10)]
            + [(f"raw_stick{n}", f"Raw stick {n}", f"原始摇杆 {n}") for n in range(1, 5)]
            + [(f"raw_value{n}", f"Raw value {n}", f"原始数值 {n}") for n in range(1, 5)]
            + [("raw_level", "Raw level", "原始等级"), ("raw_flags", "Raw flags", "原始标志"),
               ("raw_calib", "Raw calibration status", "原始校准状态")])


def recording_header(chinese=False):
    columns = ([("time_ms", "Time (ms)", "时间（毫秒）")] + SHOWN_KEYS
               + [("status", "Status", "状态"), ("flags", "Flags", "标志")] + RAW_KEYS)
    return ",".join(f"{c if chinese else e} [{k}]" for k, e, c in columns).encode() + b"\n"


def recording_line(time_ms, raw, status="NoCalib"):
    """One frame's line; the shown values are the raw ones, as text."""
    shown = [f"{v / 10:.1f}" for v in raw[:8]] + [f"{raw[8] / 100:.2f}"] + [str(v) for v in raw[9:18]]
    cells = [str(time_ms)] + shown + [status, str(raw[18])] + [str(v) for v in raw]
    return ",".join(cells).encode() + b"\n"


RAW = [125, -40, 980, 12, -305, 77, 512, 168, -1234, 100, -100, 0, 55, 10, -10, 64, -64, 9, 0, 0]
RAW_LOCKED = RAW[:18] + [0x1000, 200]
RECORDING = (recording_header() + recording_line(0, RAW) + recording_line(20, RAW)
             + recording_line(40, RAW_LOCKED, "Locked！"))


def script(*steps):
    """A session script: action numbers and their argument bytes."""
    out = bytearray()
    for step in steps:
        out += bytes(step) if isinstance(step, (bytes, bytearray)) else bytes([step])
    return bytes(out)


# The accessibility target's calls (fuzz_atspi.cpp): path byte (below 0x80:
# among the objects that offer the interface), interface
# byte (INTERFACES), member byte (0x80 + the row in MEMBERS), shape byte, then the argument
# bytes, each picking a boundary value (ints: 0 is 0, 2 is -1) or a name
# (strings: the interfaces' names, then the properties').
(I_ACCESSIBLE, I_APPLICATION, I_COMPONENT, I_ACTION, I_TEXT, I_EDITABLE_TEXT, I_VALUE,
 I_TABLE) = range(8)
I_PROPERTIES = 12
M_GET_CHILD_AT_INDEX, M_GET_CHILDREN, M_GET_STATE = 0, 1, 7
M_GET_EXTENTS, M_GET_ACTIONS, M_GET_TEXT, M_GET_ROW_EXTENT_AT = 23, 36, 39, 78
M_GET, M_GET_ALL = 95, 97
S_NAME = 17 + 0        # PROPERTIES follow the 17 interface names
S_CURRENT_VALUE = 17 + 10


def calls(*rows):
    """One call a row: (interface, member, argument bytes), on the objects
    that offer the interface one after the other."""
    return b"".join(bytes([path, interface, 0x80 + member, 0]) + bytes(arguments)
                    for path, (interface, member, arguments) in enumerate(rows))


def on_every_object(interface, member, arguments=()):
    return calls(*[(interface, member, arguments)] * 32)


SEEDS = {
    "fuzz_atspi": {
        "walk": on_every_object(I_ACCESSIBLE, M_GET_CHILDREN),
        "names": on_every_object(I_PROPERTIES, M_GET, [I_ACCESSIBLE, S_NAME]),
        "first_children": on_every_object(I_ACCESSIBLE, M_GET_CHILD_AT_INDEX, [0]),
        "states": on_every_object(I_ACCESSIBLE, M_GET_STATE),
        "extents": on_every_object(I_COMPONENT, M_GET_EXTENTS, [0]),
        "actions": on_every_object(I_ACTION, M_GET_ACTIONS),
        "texts": on_every_object(I_TEXT, M_GET_TEXT, [0, 2]),
        "values": on_every_object(I_PROPERTIES, M_GET, [I_VALUE, S_CURRENT_VALUE]),
        "tables": on_every_object(I_TABLE, M_GET_ROW_EXTENT_AT, [0, 0]),
        "every_interface": calls(*[(I_PROPERTIES, M_GET_ALL, [interface]) for interface in range(17)]),
    },
    "fuzz_report": {
        "config_request_frame": raw(CONFIG_REQUEST[:11]),
        "reset_frame": raw(RESET[:11]),
        "config_reply_factory": framed(5, FACTORY_REPLY),
        "config_reply_short": framed(5, FACTORY_REPLY[:53]),
        "ack_write": framed(15, bytes([5, 0])),
        "ack_reset": framed(15, bytes([6, 0])),
        "ack_calibration": framed(15, bytes([4, 0])),
        "realtime": framed(1, bytes(range(55))),
        "sensor_check_1": framed(2, bytes(range(1, 56))),
        "sensor_check_2": framed(3, bytes(range(2, 57))),
        "stream": framed(1, bytes(40)) + framed(15, bytes([5, 0])) + raw(RESET),
        "realtime_idle": framed(1, realtime()),
        "realtime_range_running": framed(1, realtime(0x0400, 131)) * 3 + framed(1, realtime(0, 3)),
        "realtime_locked": framed(1, realtime(0x1000, 200)) + framed(1, realtime(0, 200)),
        "sensor_check_1_record": framed(2, SENSOR_1),
        "sensor_check_2_record": framed(3, SENSOR_2),
        "flood": framed(1, realtime()) + raw(bytes([0x55, 0xAA]) + bytes(62)) + framed(5, FACTORY_REPLY)
                 + raw(frame(15, bytes([5, 0]))[:10]) + framed(15, bytes([4, 0])),
    },
    "fuzz_config_reply": {
        "factory": FACTORY_REPLY,
        "factory_55": FACTORY_REPLY + b"\x00",
        "short_53": FACTORY_REPLY[:53],
        "empty": b"",
    },
    "fuzz_settings_file": {
        "factory_272": settings_file(),
        "short_271": settings_file()[:271],
        "long_273": settings_file() + b"\x00",
        "empty": b"",
    },
    "fuzz_session": {
        "read_then_write": script(DO_CONNECT, DO_READ, DO_TICK_SEND, DO_ANSWER, FACTORY_REPLY, DO_TICK_RECEIVE,
                                  DO_TAB, 1, DO_WRITE, DO_ANSWER, DO_TICK_RECEIVE),
        "range_calibration": script(DO_CONNECT, DO_CALIBRATE, 1, DO_TICK_SEND, DO_REALTIME, realtime(), 1 | STATUS_RANGE_RUNNING,
                                    DO_TICK_RECEIVE, DO_TICK_CALIB, DO_TICK_CALIB, DO_TICK_CALIB, DO_ANSWER,
                                    DO_TICK_RECEIVE, DO_REALTIME, realtime(), 0, DO_TICK_RECEIVE),
        "reverse_calibration": script(DO_CONNECT, DO_REVERSE_BOX, 0, DO_REVERSE_BOX, 2, DO_CALIBRATE, 3, DO_TICK_SEND,
                                      DO_ANSWER, DO_TICK_RECEIVE),
        "unplug": script(DO_CONNECT, DO_READ, DO_UNPLUG, DO_TICK_SEND, DO_TICK_RECEIVE, DO_TICK_RECEIVE, DO_PLUG_IN,
                         DO_CONNECT, DO_TICK_SEND),
        "sensor_check": script(DO_CONNECT, DO_TAB, 3, DO_CHECK_SENSOR, DO_TICK_SEND, DO_ANSWER, SENSOR_1, DO_TICK_RECEIVE,
                               DO_TICK_SEND, DO_ANSWER, SENSOR_2, DO_TICK_RECEIVE, DO_EXIT_SENSOR),
        "language": script(DO_CONNECT, DO_CALIBRATE, 0, DO_LANGUAGE, 0, DO_CONNECT, DO_TICK_SEND, DO_ANSWER,
                           DO_TICK_RECEIVE),
        "files": script(DO_ANSWER_DIALOG, 0, DO_SAVE, DO_ANSWER_DIALOG, 0, DO_LOAD, DO_PUT_FILE, 0, settings_file(),
                        DO_ANSWER_DIALOG, 0, DO_LOAD, DO_ANSWER_DIALOG, 2, DO_SAVE, DO_ANSWER_DIALOG, 3, DO_LOAD),
        "factory_and_edit": script(DO_CONNECT, DO_TAB, 1, DO_SELECT, 5, DO_BATTERY, 3, DO_FACTORY, DO_ANSWER, DO_TICK_RECEIVE,
                                   DO_TAB, 2, DO_ENTER, 3, 0, 0x7D, 0x00, DO_WRITE, DO_AIRFRAME, 2, DO_RESET, DO_ANSWER,
                                   DO_TICK_RECEIVE),
        "recording": script(DO_CONNECT, DO_RECORD, 0, DO_REALTIME, realtime(), 0, DO_TICK_RECEIVE,
                            DO_WRITE_RECORDING, DO_REALTIME, realtime(0x1000, 200), 2, DO_TICK_RECEIVE,
                            DO_RECORD, 0),
        "recording_folder_taken": script(DO_CONNECT, DO_RECORD, 0, DO_REALTIME, realtime(), 0, DO_TICK_RECEIVE,
                                         DO_WRITE_RECORDING, DO_TAKE_RECORDING_FOLDER, 0, DO_REALTIME,
                                         realtime(), 0, DO_TICK_RECEIVE, DO_WRITE_RECORDING),
        "recording_folder_replaced": script(DO_CONNECT, DO_RECORD, 0, DO_REALTIME, realtime(), 0,
                                            DO_TICK_RECEIVE, DO_TAKE_RECORDING_FOLDER, 2, DO_RECORD, 0),
        "recording_folder_moved": script(DO_CONNECT, DO_RECORD, 0, DO_REALTIME, realtime(), 0, DO_TICK_RECEIVE,
                                         DO_WRITE_RECORDING, DO_TAKE_RECORDING_FOLDER, 1, DO_CONNECT),
        "recording_disk_full": script(DO_CONNECT, DO_RECORD, 0, DO_REALTIME, realtime(), 0, DO_TICK_RECEIVE,
                                      DO_WRITE_RECORDING, DO_REALTIME, realtime(), 0, DO_TICK_RECEIVE,
                                      DO_REALTIME, realtime(), 0, DO_TICK_RECEIVE, DO_FILL_DISK, 200, 0, 0,
                                      DO_RECORD, 0),
        "recording_disk_full_at_switch": script(DO_CONNECT, DO_RECORD, 0, DO_REALTIME, realtime(), 0,
                                                DO_TICK_RECEIVE, DO_FILL_DISK, 10, 0, 1),
        "recording_refused": script(DO_RECORD, 0, DO_CONNECT, DO_RECORD, 2, DO_RECORD, 3, DO_RECORD, 1,
                                    DO_TAKE_RECORDING_FOLDER, 0),
        "recording_unplugged": script(DO_CONNECT, DO_RECORD, 0, DO_REALTIME, realtime(), 0, DO_TICK_RECEIVE,
                                      DO_UNPLUG, DO_TICK_RECEIVE, DO_RECORD, 3),
        "history_window": script(DO_CONNECT, DO_READ, DO_TICK_SEND, DO_ANSWER, FACTORY_REPLY, DO_TICK_RECEIVE,
                                 DO_TAB, 1, DO_WRITE, DO_ANSWER, DO_TICK_RECEIVE, DO_HISTORY_WINDOW,
                                 DO_HISTORY_ROWS, 1, 0, 1, DO_HISTORY_TICK, DO_HISTORY_ROWS, 0, 1,
                                 DO_HISTORY_BUTTON, 0, 0, DO_HISTORY_BUTTON, 4, 3, DO_HISTORY_TICK,
                                 DO_HISTORY_FILTER, 1, 1, DO_HISTORY_TICK, DO_ANSWER_QUESTION, 1,
                                 DO_HISTORY_BUTTON, 5, 0, DO_HISTORY_PAGE, 1, DO_HISTORY_TICK,
                                 DO_HISTORY_WINDOW),
        "absent": script(DO_TAKE_AWAY, DO_CONNECT, DO_PLUG_IN, DO_CONNECT, DO_RAW, 10, bytes(11), DO_FRAME, 4, 2, 5, 0,
                         DO_ACK, 1, DO_TICK_RECEIVE, DO_TICK_RECEIVE, DO_TICK_RECEIVE),
    },
    "fuzz_replay": {
        "recording": RECORDING,
        "recording_zh": recording_header(True) + recording_line(0, RAW, "无校准") + recording_line(5, RAW),
        "cut_last_line": RECORDING + recording_line(60, RAW)[:37],
        "whole_last_line_without_newline": RECORDING + recording_line(60, RAW)[:-1],
        "bom_crlf_empty_lines": b"\xef\xbb\xbf" + RECORDING.replace(b"\n", b"\r\n") + b"\r\n\n",
        "keys_only_reordered": b"raw_calib,time_ms," + ",".join(k for k, _, _ in RAW_KEYS[:-1]).encode()
                               + b"\n7,0," + b",".join(b"1" for _ in RAW_KEYS[:-1]) + b"\n",
        "quoted_status": recording_header() + recording_line(0, RAW, '"Range, ""now"""'),
        "out_of_range": recording_header() + recording_line(0, RAW[:9] + [128] + RAW[10:]),
        "time_falls": recording_header() + recording_line(20, RAW) + recording_line(10, RAW),
        "header_only": recording_header(),
        "empty": b"",
    },
    "fuzz_preference": {
        "chinese": b"lange=1\x00\x00\x00",
        "english": b"lange=2\x00\x00\x00",
        "english_longer": b"lange=2\x00\x00\x00" + b"0123456789",
        "seven_is_3": b"lange=3\x00\x00\x00",
        "capital_l": b"Lange=2\x00\x00\x00",
        "empty": b"",
    },
}

for target, seeds in SEEDS.items():
    os.makedirs(os.path.join(HERE, target), exist_ok=True)
    for name, content in seeds.items():
        with open(os.path.join(HERE, target, name), "wb") as out:
            out.write(content)
