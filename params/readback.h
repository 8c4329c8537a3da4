// The configuration reply: the command-5 branch of the receive loop.
#pragma once

// The command-5 branch of the receive loop: decodes the configuration reply
// held in Com (payload at rxReport + 6, length rxLength).
// A payload below 54 bytes shows the Chinese firmware message (in both
// languages), changes nothing and returns 0: the tick ends there.
// Otherwise the first 54 bytes go into ConfigData, the three selections
// into Para and the selection buttons, the values onto the pages; the
// battery type is derived from lowVoltage and sets BASIC_BATTERY_TYPE and
// the limits of both voltage numerics; "Read Successful！" or
// "参数读取成功！" is shown and 1 returned, so that the loop goes on to its
// common tail (the link LED toggle).
// The reply goes into the history (a Read's or a Verify's), and a Read
// first keeps there the pages' edits that no write sent (params/unwritten.h).
// While a Verify waits for its answer (ControllerState.verifyPending), the
// reply is compared with the pages instead (VerifyReply): no page and no
// record's page values change.
// Every numeric ends holding the reply's value: a voltage that lies outside
// the limits in force (an earlier battery type's, or the new window for a
// landing voltage outside it) widens them just enough to hold it.
int ConfigReply(void);
