// Every control callback of the panels.  All have the runtime's shape
// (panel, control, event, callback data, event data 1, event data 2), act
// on one event kind and return 0 unless their module's header says
// otherwise.  CallbackTable lets the panel loader resolve the names that
// the forms give.
#pragma once

#include "ui/ui.h"

#define ROTORDESK_CALLBACK(name) \
    int name(int panel, int control, int event, void *callbackData, int eventData1, int eventData2)

// app: start-up, panel set, airframe windows, language
ROTORDESK_CALLBACK(ExitSystem);
ROTORDESK_CALLBACK(AircraftType1); ROTORDESK_CALLBACK(AircraftType2);
ROTORDESK_CALLBACK(AircraftType3); ROTORDESK_CALLBACK(AircraftType4);
ROTORDESK_CALLBACK(AircraftType5); ROTORDESK_CALLBACK(AircraftType6);
ROTORDESK_CALLBACK(AircraftType7); ROTORDESK_CALLBACK(AircraftType8);
ROTORDESK_CALLBACK(AircraftType1Exit); ROTORDESK_CALLBACK(AircraftType2Exit);
ROTORDESK_CALLBACK(AircraftType3Exit); ROTORDESK_CALLBACK(AircraftType4Exit);
ROTORDESK_CALLBACK(AircraftType5Exit); ROTORDESK_CALLBACK(AircraftType6Exit);
ROTORDESK_CALLBACK(AircraftType7Exit); ROTORDESK_CALLBACK(AircraftType8Exit);
ROTORDESK_CALLBACK(Language);

// link: connection, scheduler, receive loop
ROTORDESK_CALLBACK(ComConfig);
ROTORDESK_CALLBACK(SendTimer);
ROTORDESK_CALLBACK(RecTimer);
ROTORDESK_CALLBACK(ReadConfigData);
ROTORDESK_CALLBACK(SendConfigData);
ROTORDESK_CALLBACK(ResetSystem);
ROTORDESK_CALLBACK(CheckSensor);
ROTORDESK_CALLBACK(ExitSensorCheck);

// params: selectors, editors, factory defaults
ROTORDESK_CALLBACK(air_type1); ROTORDESK_CALLBACK(air_type2);
ROTORDESK_CALLBACK(air_type3); ROTORDESK_CALLBACK(air_type4);
ROTORDESK_CALLBACK(air_type5); ROTORDESK_CALLBACK(air_type6);
ROTORDESK_CALLBACK(air_type7); ROTORDESK_CALLBACK(air_type8);
ROTORDESK_CALLBACK(receiver1); ROTORDESK_CALLBACK(receiver2);
ROTORDESK_CALLBACK(receiver3); ROTORDESK_CALLBACK(receiver4);
ROTORDESK_CALLBACK(safe_mode1); ROTORDESK_CALLBACK(safe_mode2);
ROTORDESK_CALLBACK(safe_mode3); ROTORDESK_CALLBACK(safe_mode4);
ROTORDESK_CALLBACK(SetLowBattery);
ROTORDESK_CALLBACK(SetBatteryLanding);
ROTORDESK_CALLBACK(BatteryType);
ROTORDESK_CALLBACK(SetAttiGain);
ROTORDESK_CALLBACK(SetHeightGain);
ROTORDESK_CALLBACK(SetGPSGain);
ROTORDESK_CALLBACK(SetLevelVelocity);
ROTORDESK_CALLBACK(SetVertiVelocity);
ROTORDESK_CALLBACK(SetGimbalRoll);
ROTORDESK_CALLBACK(SetGimbalPitch);
ROTORDESK_CALLBACK(ResumeFactory);

// files: settings files
ROTORDESK_CALLBACK(LoadConfigFile);
ROTORDESK_CALLBACK(CreateConfigFile);

// calib: calibration
ROTORDESK_CALLBACK(CalibCompass);
ROTORDESK_CALLBACK(CalibRCRange);
ROTORDESK_CALLBACK(CalibRCCenter);
ROTORDESK_CALLBACK(CalibRCRev);
ROTORDESK_CALLBACK(CalibTimer);

// monitor: the chart and the recording
ROTORDESK_CALLBACK(PlotSeries);
ROTORDESK_CALLBACK(PlotSpan);
ROTORDESK_CALLBACK(PlotYAxis);
ROTORDESK_CALLBACK(PlotPause);
ROTORDESK_CALLBACK(PlotTimer);
ROTORDESK_CALLBACK(RecordSwitch);

extern const CallbackEntry CallbackTable[];
extern const int CallbackTableSize;
