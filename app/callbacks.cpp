// The program's callback table, and the link's: what each received frame
// and acknowledgement goes to, who hears of the link's traffic and of its
// end, and the commands that can wait to be sent.  To add a callback,
// declare it in its module's header (included by callbacks.h) and add its
// row here; the same for a handler.
#include "app/callbacks.h"

#include "calib/sensor.h"
#include "files/history.h"
#include "link/dispatch.h"
#include "link/frame.h"
#include "link/pending.h"
#include "link/protocol.h"
#include "monitor/realtime.h"
#include "params/pages.h"
#include "params/readback.h"

// What hears of the link's traffic: the history's journal.
extern const LinkListenerTable LinkListeners = {HistoryJournalSent, HistoryJournalAcknowledged};

namespace {

// The bound comes from the rows, so a new handler needs only its row here and the span below grows
// with it. The designated names must keep FrameHandler's member order or the row does not compile.
// The acknowledgement row names one handler for COMMAND_ACK as a whole; the separate codes have
// their rows in ACKNOWLEDGEMENT_HANDLERS.
const FrameHandler FRAME_HANDLERS[] = {
    {.command = COMMAND_REALTIME, .shortest = REALTIME_LENGTH, .handle = RealTimeFrame},
    {.command = COMMAND_SENSOR_1, .shortest = SENSOR1_LENGTH, .handle = Sensor1Frame},
    {.command = COMMAND_SENSOR_2, .shortest = SENSOR2_LENGTH, .handle = Sensor2Frame},
    // A shorter reply is an older firmware's: ConfigReply says so and ends
    // the tick.
    {.command = COMMAND_CONFIG, .shortest = 0, .handle = ConfigReply},
    {.command = COMMAND_ACK, .shortest = ACK_LENGTH, .handle = AcknowledgementFrame},
};

// Keyed by the acknowledgement's code, not by a frame's command. ACK_CALIBRATION has one row
// against the four CALIB_ rows of WAITING_COMMANDS, so the code alone does not tell which
// calibration was acknowledged.
const AcknowledgementHandler ACKNOWLEDGEMENT_HANDLERS[] = {
    {.code = ACK_CALIBRATION, .handle = CalibrationFinished},
    {.code = ACK_CONFIG_WRITE, .handle = ConfigWriteAcknowledged},
    {.code = ACK_RESET, .handle = ResetAcknowledged},
};

// The pages' not-live look.
const LinkDownListener LINK_DOWN_LISTENERS[] = {ShowMonitorNotLive, ShowSensorNotLive};

// Same element type as LINK_DOWN_LISTENERS, so a listener put in the wrong one of the two arrays
// still compiles and is tied to the other event.
const LinkDownListener LINK_CLOSED_LISTENERS[] = {
    MonitorLinkClosed,       // a recording ends with the link
    ForgetControllerConfig,  // another controller may be plugged in next
};

// These rows are positional: key, sender, English name, Chinese name. Swapped names would still be
// valid text and show up only in the other language. The keys come from two families, CALIB_ and
// PENDING_, so a value used in both would leave two rows that the key cannot tell apart. A reset
// has an acknowledgement row above but none here, as it is not among the commands that can wait.
const WaitingCommand WAITING_COMMANDS[] = {
    {CALIB_COMPASS, Send_CalibCompass, "compass calibration", "罗盘校准"},
    {CALIB_RANGE, Send_CalibRange, "stick range calibration", "遥控器行程校准"},
    {CALIB_REVERSE, Send_CalibRev, "channel reverse calibration", "正反舵校准"},
    {CALIB_CENTER, Send_CalibCenter, "stick centre calibration", "中点校准"},
    {PENDING_CONFIG_READ, SendConfigRead, "configuration read", "读取参数"},
    {PENDING_CONFIG_WRITE, Send_Config, "configuration write", "写入参数"},
};

}  // namespace

// Each span takes its pointer and length from its array, here 5 rows, and the arrays live as long
// as the program, so the views never dangle. With constinit they are set before any dynamic
// initialiser runs, whichever source file that is in, and the build fails if that cannot be done.
constinit const std::span<const FrameHandler> FrameHandlers = FRAME_HANDLERS;
constinit const std::span<const AcknowledgementHandler> AcknowledgementHandlers =
    ACKNOWLEDGEMENT_HANDLERS;
// This span and the next have the same type, so the compiler would not notice their arrays being
// exchanged.
constinit const std::span<const LinkDownListener> LinkDownListeners = LINK_DOWN_LISTENERS;
constinit const std::span<const LinkDownListener> LinkClosedListeners = LINK_CLOSED_LISTENERS;
constinit const std::span<const WaitingCommand> WaitingCommands = WAITING_COMMANDS;

// The compiler checks the function in a row but not its string: a misspelt name, or one paired
// with another callback, still builds. A function can be renamed without touching the forms as
// long as its string stays. One row can serve several controls: HistoryFilterChosen tells the
// aircraft ring from the kind ring by the control it is passed. The extern declaration in
// callbacks.h gives this const array external linkage; without it the table would be private to
// this source file.
const CallbackEntry CallbackTable[] = {
    {"ExitSystem", ExitSystem},
    {"AircraftType1", AircraftType1},
    {"AircraftType2", AircraftType2},
    {"AircraftType3", AircraftType3},
    {"AircraftType4", AircraftType4},
    {"AircraftType5", AircraftType5},
    {"AircraftType6", AircraftType6},
    {"AircraftType7", AircraftType7},
    {"AircraftType8", AircraftType8},
    {"AircraftType1Exit", AircraftType1Exit},
    {"AircraftType2Exit", AircraftType2Exit},
    {"AircraftType3Exit", AircraftType3Exit},
    {"AircraftType4Exit", AircraftType4Exit},
    {"AircraftType5Exit", AircraftType5Exit},
    {"AircraftType6Exit", AircraftType6Exit},
    {"AircraftType7Exit", AircraftType7Exit},
    {"AircraftType8Exit", AircraftType8Exit},
    {"Language", Language},
    {"ComConfig", ComConfig},
    {"SendTimer", SendTimer},
    {"RecTimer", RecTimer},
    {"ReadConfigData", ReadConfigData},
    {"SendConfigData", SendConfigData},
    {"ResetSystem", ResetSystem},
    {"CheckSensor", CheckSensor},
    {"ExitSensorCheck", ExitSensorCheck},
    {"air_type1", air_type1},
    {"air_type2", air_type2},
    {"air_type3", air_type3},
    {"air_type4", air_type4},
    {"air_type5", air_type5},
    {"air_type6", air_type6},
    {"air_type7", air_type7},
    {"air_type8", air_type8},
    {"receiver1", receiver1},
    {"receiver2", receiver2},
    {"receiver3", receiver3},
    {"receiver4", receiver4},
    {"safe_mode1", safe_mode1},
    {"safe_mode2", safe_mode2},
    {"safe_mode3", safe_mode3},
    {"safe_mode4", safe_mode4},
    {"SetLowBattery", SetLowBattery},
    {"SetBatteryLanding", SetBatteryLanding},
    {"BatteryType", BatteryType},
    {"SetAttiGain", SetAttiGain},
    {"SetHeightGain", SetHeightGain},
    {"SetGPSGain", SetGPSGain},
    {"SetLevelVelocity", SetLevelVelocity},
    {"SetVertiVelocity", SetVertiVelocity},
    {"SetGimbalRoll", SetGimbalRoll},
    {"SetGimbalPitch", SetGimbalPitch},
    {"ResumeFactory", ResumeFactory},
    {"SetByteSetting", SetByteSetting},
    {"SetGainSettingA", SetGainSettingA},
    {"SetGainSettingB", SetGainSettingB},
    {"VerifyConfigData", VerifyConfigData},
    {"VerifyTimer", VerifyTimer},
    {"ConfirmTimer", ConfirmTimer},
    {"CancelPendingCommand", CancelPendingCommand},
    {"SendHeldCommand", SendHeldCommand},
    {"LoadConfigFile", LoadConfigFile},
    {"CreateConfigFile", CreateConfigFile},
    {"CalibCompass", CalibCompass},
    {"CalibRCRange", CalibRCRange},
    {"CalibRCCenter", CalibRCCenter},
    {"CalibRCRev", CalibRCRev},
    {"CalibTimer", CalibTimer},
    {"PlotSeries", PlotSeries},
    {"PlotSpan", PlotSpan},
    {"PlotYAxis", PlotYAxis},
    {"PlotPause", PlotPause},
    {"PlotTimer", PlotTimer},
    {"RecordSwitch", RecordSwitch},
    {"OpenHistoryWindow", OpenHistoryWindow},
    {"CloseHistoryWindow", CloseHistoryWindow},
    {"HistoryTimer", HistoryTimer},
    {"HistoryPageChosen", HistoryPageChosen},
    {"HistoryFilterChosen", HistoryFilterChosen},
    {"HistoryChoose", HistoryChoose},
    {"HistoryLoadIntoPages", HistoryLoadIntoPages},
    {"HistorySaveAsFile", HistorySaveAsFile},
    {"HistorySaveAsText", HistorySaveAsText},
    {"HistoryLoadText", HistoryLoadText},
    {"HistoryLabel", HistoryLabel},
    {"HistoryDelete", HistoryDelete},
    {"HistoryNameAircraft", HistoryNameAircraft},
};

// The header declares the table without a bound, so sizeof works only here, after the rows. The
// table has no closing row, so this count is what marks its end.
const int CallbackTableSize = sizeof CallbackTable / sizeof CallbackTable[0];
