/*
 * Opens the report window from the image window's menu item, creating it once and handing it the
 * frame's report list at each click.
 */
#include "frame/ReportCommands.h"

#include "frame/FormBildausschnitt.h"
#include "frame/OstraneForm.h"
#include "platform/HandlerGuard.h"
#include "report/forms/ReportForm1.h"

#include <QAction>

void CreateReport1Click(TOstraneForm& frame)
{
    if (!frame.ReportForm1)
        frame.ReportForm1 = new TReportForm1(&frame);
    // Keeps it a top-level window although the frame is its parent.
    frame.ReportForm1->setWindowFlag(Qt::Window, true);
    frame.ReportForm1->ReportList = &frame.ReportList;
    frame.ReportForm1->show();
    frame.ReportForm1->raise();
}

void ConnectReportCommand(TFormBildausschnitt& window, TOstraneForm& frame)
{
    QAction* item = window.findChild<QAction*>("CreateReport1");
    if (!item)
        return;
    item->setEnabled(true);
    TOstraneForm* f = &frame;
    // The frame must outlive this connection.
    QObject::connect(item, &QAction::triggered, &window, [f] { kp::Guarded([f] { CreateReport1Click(*f); }); });
}
