// SPDX-License-Identifier: GPL-3.0-or-later
// The command ids: what a menu item, an accelerator key or a command button
// of the main window sends (the button with an id sends that command). Every
// place that installs, sends, checks or renames a command uses these names.
#pragma once

namespace velmor::cmd {

// File
inline constexpr int kNew = 101;
inline constexpr int kOpen = 102;
inline constexpr int kSave = 103;
inline constexpr int kSaveAs = 104;
inline constexpr int kPageSetup = 105;
inline constexpr int kPrint = 106;
inline constexpr int kReport = 107;
inline constexpr int kConfigWrite = 108;
inline constexpr int kExit = 109;
inline constexpr int kExportGraph = 110;
inline constexpr int kExportCsv = 111;
inline constexpr int kPrintPreview = 112;
inline constexpr int kExportAndi = 113;

// Work
inline constexpr int kRun = 201;
inline constexpr int kPause = 202;
inline constexpr int kStop = 203;
inline constexpr int kParameters = 204;  // "Measurement"
inline constexpr int kValves = 205;
inline constexpr int kDescription = 206;
inline constexpr int kQuantitation = 207;
inline constexpr int kSequence = 208;

// Range
inline constexpr int kTimeAxis = 301;
inline constexpr int kCurrentAxis = 302;
inline constexpr int kOutputVoltage = 303;
inline constexpr int kCurrentShift = 304;
inline constexpr int kDamping = 305;
inline constexpr int kPeriod = 306;

// Options (check marks)
inline constexpr int kVoltageOnIfPause = 401;
inline constexpr int kStopIfMaxTime = 402;
inline constexpr int kUsingValves = 403;

// Methods: the two commands, then one item per used slot, slot s having the
// id kLastMethod - s (slot 9 is kFirstMethod).
inline constexpr int kInsertMethod = 501;
inline constexpr int kDeleteMethod = 502;
inline constexpr int kFirstMethod = 510;
inline constexpr int kLastMethod = 519;

// Setup
inline constexpr int kGraphSetup = 601;
inline constexpr int kVoltageSetup = 602;
inline constexpr int kCalibration = 603;

// Help
inline constexpr int kHelpIndex = 701;
inline constexpr int kModuleInfo = 702;
inline constexpr int kAbout = 703;

}  // namespace velmor::cmd
