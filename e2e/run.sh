#!/usr/bin/env bash
# rotordesk as a user meets it: started on a virtual screen (Xvfb) with an
# empty home, found from outside the process (xdotool, and the accessible
# tree over AT-SPI for where each control is and what it shows), worked with
# real X input events (xdotool), judged by what can be seen from outside:
# screenshots, message boxes, the preference file, the exit status.
#
#   e2e/run.sh ARTIFACT_DIR DEMO_PROGRAM PROGRAM [SCENARIO...]
#
# DEMO_PROGRAM is rotordesk-demo (simulated controller), PROGRAM is
# rotordesk over the real hidapi on a machine without a controller.  The
# SCENARIOs named run (default: the user's tour, demo and no_controller).
# Screenshots, logs and, on a failure, the accessible tree are kept in
# ARTIFACT_DIR.  Exit status 0 when every step passed, 1 when one failed,
# 77 (skip) when Xvfb, xdotool, AT-SPI or ImageMagick are missing, unless
# ROTORDESK_CI is set: there a missing tool is a failure.
#
# Adding a step: write a function step_NAME with the helpers below (click,
# type_into, wait_shown, expect_popup, shot, ...; report with fail), then
# add NAME to a scenario in SCENARIOS in the order a user would act.
set -u

usage="usage: e2e/run.sh ARTIFACT_DIR DEMO_PROGRAM PROGRAM"
artifacts="${1:?$usage}"
demo_program="${2:?$usage}"
real_program="${3:?$usage}"
here="$(cd "$(dirname "$0")" && pwd)"
python=/usr/bin/python3

# Each scenario: a name, the program it starts, its steps.  Each starts
# afresh: a new process with an empty home.
SCENARIOS=(
  "demo $demo_program start connect link read type_value accessible_tree write save language exit"
  "no_controller $real_program start usb_message exit"
  "a11y_zh $demo_program start accessible_geometry airframe_window history_window accessible_tree accessible_sweep history_close accessible_actions exit"
  "a11y_en $demo_program english start airframe_window history_window accessible_tree accessible_sweep history_close accessible_actions exit"
  "a11y_scale $demo_program scale_2 start accessible_geometry"
)
wanted_scenarios=("${@:4}")
[ ${#wanted_scenarios[@]} -eq 0 ] && wanted_scenarios=(demo no_controller)

# Accessible names of the controls in the two languages (the button texts,
# or the accessible names given in the forms); `name KEY` gives the one of
# the language the program shows now.
declare -A ZH=([connect]="连接" [language]="中文" [exit]="退出" [basic_page]="基本设置"
               [low_voltage]="低电压报警" [ok]="确定" [usb_text]="不能打开设备！"
               [link_led]="数据接收" [link_stats]="链路统计" [frames]="帧/秒"
               [read]="读取参数" [write]="写入参数" [save]="保存文件…"
               [message]="系统消息" [read_text]="参数读取成功！" [write_text]="配置发送成功！"
               [hexa_x]="六旋翼X型" [monitor_page]="监控" [gains_page]="感度"
               [language_select]="语言 / Language" [battery]="电池类型" [readout_1]="读数 1"
               [level_lamp_18]="等级指示灯 18" [countdown]="请大范围拨动遥杆"
               [quad_x_diagram]="四旋翼X型示意图" [quad_x_window]="机架 1：四旋翼X型"
               [attitude_gain]="姿态感度" [height_gain]="高度感度"
               [quad_x]="四旋翼X型" [readout_4]="读数 4" [chart]="实时曲线" [link_down]="未连接"
               [history]="历史记录…" [history_window]="参数历史记录" [history_list]="条目"
               [history_values]="参数")
declare -A EN=([connect]="Connect" [language]="English" [exit]="Exit" [basic_page]="Basic settings"
               [low_voltage]="Low-battery warning" [ok]="OK" [usb_text]="Unable to open device！"
               [link_led]="Receiving" [link_stats]="Link statistics" [frames]="frames/s"
               [read]="Read" [write]="Write" [save]="Save file…"
               [message]="Message" [read_text]="Read Successful！" [write_text]="Write Successful！"
               [hexa_x]="Hexa X" [monitor_page]="Monitor" [gains_page]="Gains"
               [language_select]="语言 / Language" [battery]="Battery type" [readout_1]="Readout 1"
               [level_lamp_18]="Level lamp 18" [countdown]="Large Range Moving Stick"
               [quad_x_diagram]="Quad X diagram" [quad_x_window]="Airframe 1: Quad X"
               [attitude_gain]="Attitude gain" [height_gain]="Height gain"
               [quad_x]="Quad X" [readout_4]="Readout 4" [chart]="Live chart"
               [link_down]="not connected"
               [history]="History…" [history_window]="Configuration history" [history_list]="Entries"
               [history_values]="Values")
name() { local -n table="$shown_language"; echo "${table[$1]}"; }

# ---- set-up ------------------------------------------------------------------

missing=()
for tool in Xvfb xdotool dbus-run-session import compare identify; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
[ -x /usr/libexec/at-spi-bus-launcher ] || missing+=(at-spi2-core)
"$python" -c 'import pyatspi' 2>/dev/null || missing+=(python3-pyatspi)
if [ ${#missing[@]} -ne 0 ]; then
  echo "end-to-end: missing ${missing[*]} (scripts/setup.sh installs them)" >&2
  [ -n "${ROTORDESK_CI:-}" ] && exit 1
  exit 77
fi

# Everything runs inside a session bus of its own, which carries the
# accessibility bus.
if [ -z "${ROTORDESK_E2E_BUS:-}" ]; then
  export ROTORDESK_E2E_BUS=1
  exec dbus-run-session -- "$0" "$@" 2> >(grep -v "Failed to set fd limit" >&2)
fi

rm -rf "$artifacts" && mkdir -p "$artifacts" || exit 1

pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
}
trap cleanup EXIT

exec 3>"$artifacts/xvfb.display"
Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp >"$artifacts/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-

log() { echo "end-to-end [$scenario]: $*"; }
failures=0
fail() { echo "end-to-end FAIL [$scenario/$current_step]: $*" >&2; failures=$((failures + 1)); return 1; }

# Runs "$@" until it succeeds or `seconds` pass: conditions are waited for,
# never guessed with sleeps.
wait_until() {
  local seconds="$1"; shift
  local deadline=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.1
  done
}

display_ready() { [ -s "$artifacts/xvfb.display" ]; }
scenario=set-up current_step=xvfb
wait_until 20 display_ready || { fail "Xvfb did not start"; cat "$artifacts/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -1 "$artifacts/xvfb.display")"

/usr/libexec/at-spi-bus-launcher --launch-immediately >"$artifacts/at-spi.log" 2>&1 &
pids+=($!)

# ---- helpers for the steps ---------------------------------------------------

a11y() { ROTORDESK_E2E_APP="$(basename "$program")" "$python" "$here/a11y.py" "$@"; }
a11y_bus() { ROTORDESK_E2E_APP="$(basename "$program")" "$python" "$here/a11y_bus.py" "$@"; }
# Where control NAME (of role ROLE, optional) is on the screen: "x y w h".
where() { a11y find "$@"; }
shown() { where "$@" >/dev/null; }
wait_shown() { wait_until 20 shown "$@" || fail "no control named '$1' ${2:+($2) }appeared"; }
wait_gone() { wait_until 20 not_shown "$@" || fail "'$1' ${2:+($2) }did not go away"; }
not_shown() { ! shown "$@"; }
has_state() { local state="$1"; shift; a11y states "$@" | grep -qx "$state"; }
lacks_state() { ! has_state "$@"; }

# Clicks the middle of control NAME [ROLE] with the mouse, as a user does.
click() {
  local box x y w h
  box="$(where "$@")" || { fail "cannot click '$1': not shown"; return 1; }
  read -r x y w h <<<"$box"
  move_pointer $((x + w / 2)) $((y + h / 2))
  xdotool click 1
}

# Clicks just inside corner CORNER (top-left, top-right, bottom-left,
# bottom-right) of the box "x y w h".
click_corner() {
  local x y w h
  read -r x y w h <<<"$1"
  case "$2" in
    top-left) move_pointer $((x + 3)) $((y + 3)) ;;
    top-right) move_pointer $((x + w - 4)) $((y + 3)) ;;
    bottom-left) move_pointer $((x + 3)) $((y + h - 4)) ;;
    bottom-right) move_pointer $((x + w - 4)) $((y + h - 4)) ;;
  esac && xdotool click 1
}

# Moves the mouse pointer to X Y and waits until it is there.  (Asked to
# wait for a move to where the pointer already is, xdotool waits 15 s for a
# motion that never comes.)
move_pointer() {
  local X Y SCREEN WINDOW
  eval "$(xdotool getmouselocation --shell)"
  [ "$X" = "$1" ] && [ "$Y" = "$2" ] && return 0
  xdotool mousemove --sync "$1" "$2"
}

# Clicks into numeric NAME, replaces its text by typing TEXT and confirms
# with Return, as a user does.
type_into() {
  local control="$1" text="$2"
  click "$control" "spin button" || return 1
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 20 "$text"
  xdotool key Return
}

# Expects one message box titled TITLE showing TEXT, then dismisses it with
# its button BUTTON.
expect_popup() {
  local title="$1" text="$2" button="$3" texts
  wait_shown "$title" alert || return 1
  texts="$(a11y texts "$title" alert)"
  grep -qxF "label	$text" <<<"$texts" || fail "message '$title' shows <$texts>, expected the text <$text>"
  shot "$scenario-$current_step-popup"
  click "$button" "push button" || return 1
  wait_gone "$title" alert
}

# A screenshot of the whole screen into ARTIFACT_DIR/NAME.png; fails when it
# is blank (fewer than 16 colours).
shot() {
  local file="$artifacts/$1.png" colours
  import -window root "$file" || { fail "no screenshot $1"; return 1; }
  colours="$(identify -format '%k' "$file")"
  [ "$colours" -ge 16 ] || fail "screenshot $1 is blank ($colours colours)"
}

# Pixels that differ between screenshots A and B inside the box "x y w h".
pixels_changed() {
  local x y w h
  read -r x y w h <<<"$3"
  compare -metric AE "$artifacts/$1.png[${w}x${h}+${x}+${y}]" \
    "$artifacts/$2.png[${w}x${h}+${x}+${y}]" null: 2>&1 | sed 's/ .*//'
}

# The program's main window, found from outside by its process id.
main_window() {
  local window
  window="$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | tail -1)"
  [ -n "$window" ] && echo "$window"
}

expect_file_bytes() {
  local path="$1" want="$2" got
  got="$(od -An -tx1 -v "$path" 2>/dev/null | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')"
  [ "$got" = "$want" ] || fail "$path holds <$got>, expected <$want>"
}

# ---- the steps ---------------------------------------------------------------

# Started with no preference file: the Chinese window appears and nothing
# is written.  (After step_english: the English window.)
step_start() {
  local had_preference=0
  [ -e "$preference" ] && had_preference=1
  HOME="$home" ROTORDESK_CONFIG_DIR="$home/config" XDG_CONFIG_HOME="$home/xdg" XDG_DATA_HOME="$home/data" \
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$scale_factor" \
    "$program" >"$artifacts/$scenario-program.log" 2>&1 &
  app=$!
  pids+=("$app")
  wait_until 30 main_window || { fail "no window of the program appeared"; return 1; }
  log "main window $(main_window): $(xdotool getwindowgeometry "$(main_window)" | tr -s '\n ' ' ')"
  wait_shown "$(name exit)" "push button" || return 1
  shot "$scenario-start-${shown_language,,}"
  [ "$had_preference" = 1 ] || [ ! -e "$preference" ] || fail "start-up created the preference file"
}

# The preference file of a pilot who chose English before: the program
# starts in English.
step_english() {
  printf 'lange=2\0\0\0' >"$preference" || fail "cannot write $preference"
  shown_language=EN
}

# Shown at scale factor 2: every position and size on the screen doubles.
step_scale_2() {
  scale_factor=2
}

# A double click on the Quad X diagram of the basic page opens its airframe
# window beside the main window.
step_airframe_window() {
  local box x y w h
  click "$(name basic_page)" "page tab" || return 1
  wait_shown "$(name quad_x_diagram)" image || return 1
  box="$(where "$(name quad_x_diagram)" image)" || return 1
  read -r x y w h <<<"$box"
  move_pointer $((x + w / 2)) $((y + h / 2))
  xdotool click --repeat 2 --delay 60 1
  wait_shown "$(name quad_x_window)" frame
}

# The history window, with an entry in it and that entry chosen: the
# configuration read once (the link closed again, so that the tree holds
# still), History… pressed, the entry clicked in the list.
step_history_window() {
  local box x y w h
  click "$(name connect)" "check box" || return 1
  wait_until 10 has_state checked "$(name connect)" "check box" || fail "the link did not open"
  click "$(name read)" "push button" || return 1
  expect_popup "$(name message)" "$(name read_text)" "$(name ok)" || return 1
  click "$(name connect)" "check box" || return 1
  wait_until 10 lacks_state checked "$(name connect)" "check box" || fail "the link did not close"
  click "$(name history)" "push button" || return 1
  wait_shown "$(name history_window)" frame || return 1
  wait_shown "$(name history_list)" table || return 1
  # The first row of the list, just below its column titles.
  box="$(where "$(name history_list)" table)" || return 1
  read -r x y w h <<<"$box"
  move_pointer $((x + w / 4)) $((y + 40 * scale_factor))
  xdotool click 1
  chosen() { a11y states "$(name history_list)" table >/dev/null && shown "$(name history_values)" table; }
  wait_until 10 chosen || fail "the history window's tables are not there"
  history_open=1
  shot "$scenario-history"
}

# Escape closes the history window.
step_history_close() {
  xdotool key Escape
  wait_gone "$(name history_window)" frame && history_open=
}

# What a screen reader finds: every control named, with a fitting role and
# its value or state (a11y_bus.py tree), and the controls below by name and
# role in the language shown.  While connected the values stream on.
step_accessible_tree() {
  local report live=() history=()
  [ "$scenario" = demo ] && live=(--live)
  [ -n "${history_open:-}" ] && history=("$(name history_list)=table" "$(name history_values)=table")
  report="$(a11y_bus tree "${live[@]}" "$(name link_led)=check box" "$(name level_lamp_18)=check box" \
    "$(name readout_1)=label" "$(name countdown)=label" "$(name hexa_x)=radio button" \
    "$(name battery)=combo box" "$(name language_select)=combo box" \
    "$(name quad_x_diagram)=image" "$(name exit)=push button" "${history[@]}")" ||
    fail "the accessible tree: $report"
  echo "$report" >"$artifacts/$scenario-tree-check.txt"
  a11y dump >"$artifacts/$scenario-tree.txt" 2>&1
}

# Every question an accessibility client may ask, GetAll and calls short of
# their arguments included (a11y_bus.py sweep), and indices, cells and
# offsets outside each object (a11y_bus.py bounds): each is answered as a
# client expects and the program stays up.
step_accessible_sweep() {
  local report
  report="$(a11y_bus sweep)" || fail "asking every accessible property: $report"
  echo "$report" >"$artifacts/$scenario-sweep.txt"
  kill -0 "$app" 2>/dev/null || { fail "the program ended while it was asked"; return 1; }
  report="$(a11y_bus bounds)" || fail "asking about what lies outside each object: $report"
  echo "$report" >>"$artifacts/$scenario-sweep.txt"
  kill -0 "$app" 2>/dev/null || fail "the program ended while it was asked what lies outside"
}

# A screen reader's "activate" (AT-SPI DoAction) does what a click does,
# for each kind of control: the program hears of it.  A selection button
# lights alone (the program puts the others out), a check box of the chart
# adds its series to what the chart tells, the connection switch opens the
# link, a button runs its command and the message box's button closes it.
# Then a mouse click on Read and on the message's button: the keyboard
# focus comes back to Read, with no window manager to give it back.
step_accessible_actions() {
  local answer stats
  act() { answer="$(a11y_bus act "$@")" && [ "$answer" = True ] || fail "the action of '$1' ($2) answered <$answer>"; }
  click "$(name basic_page)" "page tab" || return 1
  wait_shown "$(name quad_x)" "radio button" || return 1
  act "$(name hexa_x)" "radio button"
  wait_until 10 has_state checked "$(name hexa_x)" "radio button" || fail "the action left Hexa X unlit"
  lacks_state checked "$(name quad_x)" "radio button" || fail "after the action on Hexa X, Quad X is still lit"
  click "$(name monitor_page)" "page tab" || return 1
  wait_shown "$(name readout_4)" "check box" || return 1
  lacks_state checked "$(name readout_4)" "check box" || fail "the chart plots readout 4 from the start"
  act "$(name readout_4)" "check box"
  wait_until 10 has_state checked "$(name readout_4)" "check box" || fail "the action did not tick the box"
  charted() { a11y_bus describe "$(name chart)" chart | grep -qF "$(name readout_4)"; }
  wait_until 10 charted ||
    fail "the box is ticked but the chart tells <$(a11y_bus describe "$(name chart)" chart)>"
  act "$(name connect)" "check box"
  wait_until 10 has_state checked "$(name connect)" "check box" || fail "the action did not turn the switch on"
  link_open() { stats="$(a11y text "$(name link_stats)" label)" && [ "$stats" != "$(name link_down)" ]; }
  wait_until 10 link_open || fail "the switch shows on but the link says <$stats>"
  act "$(name read)" "push button"
  wait_shown "$(name message)" alert || return 1
  act "$(name ok)" "push button"
  wait_gone "$(name message)" alert || return 1
  click "$(name read)" "push button" || return 1
  expect_popup "$(name message)" "$(name read_text)" "$(name ok)" || return 1
  wait_until 10 has_state focused "$(name read)" "push button" ||
    fail "after the message the keyboard focus is not back on Read"
  link_closed() { [ "$(a11y text "$(name link_stats)" label)" = "$(name link_down)" ]; }
  act "$(name connect)" "check box"
  wait_until 10 link_closed || fail "the action did not close the link"
  shot "$scenario-actions"
}

# Where a screen reader is told things are is where they are on the screen,
# in the screen's pixels, at every scale factor: the window is where X has
# it, each control below lies inside it and every question about its place
# agrees (a11y_bus.py geometry); a click just inside each corner of where a
# page tab is said to be shows its page, and one just inside the left
# corners of where a numeric is said to be gives it the focus (the right
# ones are its step buttons).
step_accessible_geometry() {
  local window X Y WIDTH HEIGHT SCREEN report click corner control box
  window="$(main_window)" || { fail "no window of the program"; return 1; }
  eval "$(xdotool getwindowgeometry --shell "$window")"
  report="$(a11y_bus geometry "$X $Y $WIDTH $HEIGHT" "$(name connect)=check box" \
    "$(name read)=push button" "$(name readout_1)=label" "$(name basic_page)=page tab")" ||
    fail "where the monitor page's controls are said to be: $report"
  echo "$report" >"$artifacts/$scenario-geometry.txt"
  page_shown() {
    case "$1" in
      basic_page) shown "$(name quad_x_diagram)" image ;;
      gains_page) shown "$(name attitude_gain)" "spin button" ;;
    esac
  }
  # (Each click far from the one before: two close together are a double
  # click.)
  for click in basic_page:top-left gains_page:bottom-right basic_page:top-right \
               gains_page:bottom-left basic_page:bottom-left gains_page:top-right \
               basic_page:bottom-right gains_page:top-left; do
    control="${click%:*}" corner="${click#*:}"
    box="$(where "$(name $control)" "page tab")" || { fail "no page tab '$(name $control)'"; return 1; }
    click_corner "$box" "$corner"
    wait_until 10 page_shown "$control" ||
      fail "a click at the $corner corner of the page tab '$(name $control)', said to be at ($box), does not show its page"
  done
  wait_shown "$(name attitude_gain)" "spin button" || return 1
  report="$(a11y_bus geometry "$X $Y $WIDTH $HEIGHT" "$(name attitude_gain)=spin button" \
    "$(name height_gain)=spin button")" ||
    fail "where the gains page's controls are said to be: $report"
  echo "$report" >>"$artifacts/$scenario-geometry.txt"
  for click in attitude_gain:top-left height_gain:bottom-left attitude_gain:bottom-left \
               height_gain:top-left; do
    control="${click%:*}" corner="${click#*:}"
    box="$(where "$(name $control)" "spin button")" || { fail "no numeric '$(name $control)'"; return 1; }
    click_corner "$box" "$corner"
    wait_until 10 has_state focused "$(name $control)" "spin button" ||
      fail "a click at the $corner corner of the numeric '$(name $control)', said to be at ($box), does not reach it"
  done
  shot "$scenario-geometry"
}

# Switching the connection on: the switch shows it (state and pixels).
step_connect() {
  local switch changed
  wait_shown "$(name connect)" "check box" || return 1
  switch="$(where "$(name connect)" "check box")"
  lacks_state checked "$(name connect)" "check box" || fail "the switch is on at start"
  shot "$scenario-connect-before"
  click "$(name connect)" "check box" || return 1
  wait_until 10 has_state checked "$(name connect)" "check box" ||
    fail "the switch did not turn on (a message instead?)"
  shot "$scenario-connect-after"
  changed="$(pixels_changed "$scenario-connect-before" "$scenario-connect-after" "$switch")"
  [ "${changed:-0}" -gt 0 ] || fail "the switch looks the same switched on"
  log "switch on: $changed pixels changed"
}

# Connected to the streaming controller: the receive lamp blinks (the
# screen around it changes between two moments) and the link statistics
# say how many frames arrive each second.
step_link() {
  local lamp stats changed=0 tries
  wait_shown "$(name link_led)" "check box" || return 1
  lamp="$(where "$(name link_led)" "check box")"
  shot "$scenario-link-1"
  for tries in 1 2 3 4 5 6 7 8 9 10; do
    shot "$scenario-link-2" || return 1
    changed="$(pixels_changed "$scenario-link-1" "$scenario-link-2" "$lamp")"
    [ "${changed:-0}" -gt 0 ] && break
    sleep 0.05  # the next moment, not a condition: the lamp toggles with each frame
  done
  [ "${changed:-0}" -gt 0 ] || fail "the receive lamp looks the same in 11 screenshots"
  # A screen reader hears it blink too: the lamp is checked while lit.
  local lit_seen=0 dark_seen=0
  for tries in $(seq 40); do
    if has_state checked "$(name link_led)" "check box"; then lit_seen=1; else dark_seen=1; fi
    [ $((lit_seen + dark_seen)) -eq 2 ] && break
  done
  [ $((lit_seen + dark_seen)) -eq 2 ] ||
    fail "the receive lamp reads $([ $lit_seen = 1 ] && echo checked || echo unchecked) in 40 readings"
  stats_counted() {
    stats="$(a11y text "$(name link_stats)" label)" &&
      grep -qE "^[1-9][0-9]* $(name frames) · 0 " <<<"$stats"
  }
  wait_until 10 stats_counted ||
    fail "the link statistics show <$stats>, expected frames per second and 0 invalid"
  log "lamp: $changed pixels changed, read lit and dark after $tries readings; statistics: $stats"
}

# Reading the configuration: the message says so, and the basic page shows
# the demo controller's settings (low-battery warning 14.9 V, Hexa X).
step_read() {
  click "$(name read)" "push button" || return 1
  expect_popup "$(name message)" "$(name read_text)" "$(name ok)" || return 1
  click "$(name basic_page)" "page tab" || return 1
  wait_shown "$(name low_voltage)" "spin button" || return 1
  value_is() { [ "$(a11y value "$(name low_voltage)" "spin button")" = "$1" ]; }
  value_is 14.9 ||
    fail "after reading the low-battery warning shows $(a11y value "$(name low_voltage)" "spin button"), expected 14.9"
  has_state checked "$(name hexa_x)" "radio button" || fail "after reading, Hexa X is not the chosen airframe"
  shot "$scenario-read"
}

# Typing a value into a numeric of the basic page: the control shows it.
# (The demo controller's 4S battery allows 14.0 to 17.1 V.)
typed_low_voltage=15.2
step_type_value() {
  click "$(name basic_page)" "page tab" || return 1
  wait_shown "$(name low_voltage)" "spin button" || return 1
  type_into "$(name low_voltage)" "$typed_low_voltage" || return 1
  value_is() { [ "$(a11y value "$(name low_voltage)" "spin button")" = "$1" ]; }
  wait_until 10 value_is "$typed_low_voltage" ||
    fail "the numeric shows $(a11y value "$(name low_voltage)" "spin button"), expected $typed_low_voltage"
  shot "$scenario-typed"
}

# Writing the configuration: the controller acknowledges and the message
# says so.
step_write() {
  click "$(name write)" "push button" || return 1
  expect_popup "$(name message)" "$(name write_text)" "$(name ok)"
}

# Saving a settings file through the file dialog, a full path typed into
# its file-name field: the file holds the pages as they stand.
step_save() {
  local file="$home/saved.cfg"
  click "$(name save)" "push button" || return 1
  wait_shown "请输入数据文件名" dialog || return 1
  shot "$scenario-save-dialog"
  click "文件名称(N)：" text || return 1
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 10 "$file"
  xdotool key Return
  wait_gone "请输入数据文件名" dialog || return 1
  saved() { [ "$(stat -c %s "$file" 2>/dev/null)" = 272 ]; }
  wait_until 10 saved || { fail "no 272-byte file at $file ($(stat -c %s "$file" 2>&1))"; return 1; }
  cp "$file" "$artifacts/$scenario-saved.cfg"
  "$python" - "$file" "$typed_low_voltage" <<'PYTHON' || fail "the saved file's bytes are wrong"
import struct, sys
data = open(sys.argv[1], "rb").read()
typed = struct.unpack("<f", struct.pack("<f", float(sys.argv[2])))[0]  # as the numeric holds it
checks = [
    ("format mark", data[0], 0x14),
    ("low-battery warning (tenths of a volt)", data[4:8], struct.pack("<f", typed * 10)),
    ("airframe", struct.unpack_from("<H", data, 96)[0], 3),
    ("throttle row of Hexa X", list(struct.unpack_from("<8i", data, 100)), [100] * 6 + [0, 0]),
    ("roll row of Hexa X", list(struct.unpack_from("<8i", data, 164)), [-50, 50, 100, 50, -50, -100, 0, 0]),
]
bad = [f"{what}: {got!r}, expected {want!r}" for what, got, want in checks if got != want]
for line in bad:
    print("saved file:", line, file=sys.stderr)
sys.exit(1 if bad else 0)
PYTHON
}

# Without a controller, switching on shows the "USB" message; the switch
# goes back off.
step_usb_message() {
  click "$(name connect)" "check box" || return 1
  expect_popup USB "$(name usb_text)" "$(name ok)" || return 1
  lacks_state checked "$(name connect)" "check box" || fail "the switch stayed on"
}

# Choosing English with LANGUAGE_SELECT: English panels, the preference
# file says so, the link is off again.
step_language() {
  click "${ZH[language_select]}" "combo box" || return 1
  wait_shown "${EN[language]}" "list item" || return 1
  click "${EN[language]}" "list item" || return 1
  wait_shown "${EN[exit]}" "push button" || return 1
  shown_language=EN
  local text
  for text in read write save monitor_page; do
    shown "$(name "$text")" || fail "no '$(name "$text")' in the English window"
  done
  wait_until 10 test -s "$preference" || fail "no preference file after the switch"
  expect_file_bytes "$preference" "6c 61 6e 67 65 3d 32 00 00 00"
  wait_shown "${EN[connect]}" "check box" || return 1
  lacks_state checked "${EN[connect]}" "check box" || fail "the link is still on after the switch"
  shot "$scenario-language-en"
}

# The exit button ends the program with status 0.
step_exit() {
  local status
  click "$(name exit)" "push button" || return 1
  program_ended() { ! kill -0 "$app" 2>/dev/null; }
  wait_until 20 program_ended || { fail "the program did not end"; return 1; }
  wait "$app"
  status=$?
  [ "$status" -eq 0 ] || fail "exit status $status, expected 0"
}

# ---- run ---------------------------------------------------------------------

for entry in "${SCENARIOS[@]}"; do
  read -r scenario program steps <<<"$entry"
  [[ " ${wanted_scenarios[*]} " == *" $scenario "* ]] || continue
  home="$artifacts/$scenario-home"
  preference="$home/config/VelmoraNote.txt"
  mkdir -p "$home/config"
  shown_language=ZH   # no preference file: the program starts in Chinese
  scale_factor=1
  history_open=
  for current_step in $steps; do
    log "step $current_step"
    before=$failures
    "step_$current_step"
    if [ "$failures" -ne "$before" ]; then
      a11y dump >"$artifacts/$scenario-tree-at-$current_step.txt" 2>&1
      import -window root "$artifacts/$scenario-failed-at-$current_step.png" 2>/dev/null
      kill "$app" 2>/dev/null
      break  # later steps build on this one
    fi
  done
done

if [ "$failures" -ne 0 ]; then
  echo "end-to-end: $failures failure(s); screenshots and logs in $artifacts" >&2
  exit 1
fi
echo "end-to-end: all steps passed; screenshots in $artifacts"
