#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into the folders beside this
script.  The seeds are the frames, replies and files of the controller's
documented examples; rerun after changing one and commit the result."""
import os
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
(DO_HISTORY_WINDOW, DO_HISTORY_ROWS, DO_HISTORY_FILTER, DO_HISTORY_BUTTON, DO_HISTORY_TICK,
 DO_HISTORY_PAGE) = range(40, 46)
DO_ANSWER_QUESTION = 34
STATUS_RANGE_RUNNING = 8 << 3   # index of status 131 in the real-time action's table


def script(*steps):
    """A session script: action numbers and their argument bytes."""
    out = bytearray()
    for step in steps:
        out += bytes(step) if isinstance(step, (bytes, bytearray)) else bytes([step])
    return bytes(out)


SEEDS = {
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
