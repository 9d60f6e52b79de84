// The image window's "Create Report": the report window belongs to the frame,
// which hands it the frame's report list; the report window itself knows
// nothing of the frame.
#pragma once

class TFormBildausschnitt;
class TOstraneForm;

// The frame's report window (created on first use) gets the frame's report
// list and is shown, not modally.
void CreateReport1Click(TOstraneForm& frame);
// Enables and connects the image window's "Create Report".
void ConnectReportCommand(TFormBildausschnitt& window, TOstraneForm& frame);
