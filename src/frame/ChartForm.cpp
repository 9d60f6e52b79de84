/*
 * Draws a patch of pixel values as grouped bars, at most nine sets of nine. The constructor builds
 * the sets once; Fill then picks how many take part through UseSeries, has ChartPatch cut the
 * patch out of the window's band buffer, and writes axes and bars from the result. SeriesNumber
 * and ShowMarks are read at that moment, so a change to either shows at the next Fill.
 */
#include "frame/ChartForm.h"

#include "frame/CursorLogic.h"
#include "frame/FormBildausschnitt.h"
#include "platform/Dialogs.h"
#include "platform/HandlerGuard.h"
#include "platform/qt/Latin1.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include <cmath>

#include <algorithm>

TChartForm1a::TChartForm1a(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName("ChartForm1a");
    setWindowTitle("Chart");
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    Chart = new QChart();
    Chart->setTitle("Pixel values");
    Chart1 = new QChartView(Chart, this);
    Chart1->setObjectName("Chart1");
    v->addWidget(Chart1, 1);
    auto* buttons = new QHBoxLayout();
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    buttons->addWidget(Label1, 1);
    Button1 = new QPushButton("test", this);
    Button1->setObjectName("Button1");
    buttons->addWidget(Button1);
    Button2 = new QPushButton("Hide", this);
    Button2->setObjectName("Button2");
    buttons->addWidget(Button2);
    v->addLayout(buttons);
    resize(696, 480);

    Bars = new QBarSeries();
    Bars->setObjectName("Bars");
    static const Qt::GlobalColor colours[] = {Qt::red,  Qt::green,   Qt::yellow,   Qt::blue,    Qt::white,
                                              Qt::gray, Qt::magenta, Qt::darkCyan, Qt::darkBlue};
    // The sets start outside Bars; UseSeries puts them in when the chart is filled. White, at
    // index 4, falls on the middle row of a nine-row patch (9 / 2 = 4).
    for (int i = 0; i < 9; ++i) {
        auto* set = new QBarSet(QString("Series%1").arg(i + 1), this);
        set->setObjectName(QString("Series%1").arg(i + 1));
        set->setColor(colours[i]);
        set->setBorderColor(Qt::black);
        set->setLabelColor(Qt::black);
        Series.push_back(set);
    }
    // The white series (the clicked line) and the yellow one need a plot area
    // that is not white; the labels stand upright above their bars.
    Chart->setPlotAreaBackgroundBrush(PlotBackground);
    Chart->setPlotAreaBackgroundVisible(true);
    Bars->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    Bars->setLabelsAngle(-90);
    // Series and axes have to belong to the chart before attachAxis can join them.
    Chart->addSeries(Bars);
    BottomAxis = new QBarCategoryAxis();
    BottomAxis->setTitleText("x ");
    LeftAxis = new QValueAxis();
    LeftAxis->setTitleText("Pixel value");
    Chart->addAxis(BottomAxis, Qt::AlignBottom);
    Chart->addAxis(LeftAxis, Qt::AlignLeft);
    Bars->attachAxis(BottomAxis);
    Bars->attachAxis(LeftAxis);
    // The legend names each bar set's image line: the flat chart's stand-in
    // for a depth axis titled "y".
    Chart->legend()->setVisible(true);
    Chart->legend()->setAlignment(Qt::AlignRight);

    connect(Button1, &QPushButton::clicked, this, [this] { kp::Guarded([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { kp::Guarded([this] { Button2Click(); }); });
    FormCreate();
}

void TChartForm1a::FormCreate()
{
    SeriesNumber = 9;
    ShowMarks = 1;
}

// The loop runs over the list that barSets() returns by value, so taking sets out does not disturb
// it. take() leaves a set alive; remove() would delete it and leave a dangling pointer in Series.
// m must not exceed Series.size().
void TChartForm1a::UseSeries(int m)
{
    // Sets taken out keep their bars, as inactive series do.
    for (QBarSet* set : Bars->barSets())
        Bars->take(set);
    for (int i = 0; i < m; ++i)
        Bars->append(Series[static_cast<size_t>(i)]);
    Bars->setLabelsVisible(ShowMarks == 1);
}

void TChartForm1a::Fill(TFormBildausschnitt& window)
{
    // Series holds nine sets, so a larger number is cut to 9, and 0 or less becomes 1.
    const int n = std::clamp(SeriesNumber, 1, 9);
    Label1->setText(window.windowTitle());
    showMaximized();
    const int m = std::min(n, static_cast<int>(Series.size()));
    UseSeries(m);
    const TBildN& b = *window.Bild;
    TChartPatch patch;
    // When the patch is refused, axes and bar values stay as they were, though the window is
    // already shown with its new label and choice of series.
    if (!ChartPatch(b.Pixels, std::min(b.BandPixels, b.PixelCapacity), window.ImageWidth(), b.FirstLine, window.ClickX,
                    window.ClickY, n, patch)) {
        kp::ShowMessage(" Error in TFormBildausschnitt::Chart31Click(TObject *Sender), exit program, save all ");
        return;
    }
    // A flat patch still needs an axis of some height.
    // Above the highest bar, room for its upright label.
    const int top = std::max<int>(patch.Max, patch.Min + 1);
    const QFontMetrics fm(Bars->barSets().isEmpty() ? font() : Bars->barSets()[0]->labelFont());
    const int plotHeight = std::max(100, Chart->plotArea().toRect().height());
    const int labelRoom = fm.horizontalAdvance("888888") + fm.height() / 2;
    // Extra axis units that will cover labelRoom pixels at the final scale. A span of 1000 on 400
    // pixels with 50 for the label gives 1000 * 50 / 350 = 142.9, rounded up to 143, so the
    // highest bar ends about 350 pixels up.
    const double room = double(top - patch.Min) * labelRoom / std::max(1, plotHeight - labelRoom);
    LeftAxis->setRange(patch.Min, top + std::ceil(room));
    QStringList labels;
    for (const std::string& l : patch.Labels)
        labels << kp::ToQ(l);
    BottomAxis->setCategories(labels);
    for (int p = 0; p < m; ++p) {
        QBarSet* set = Series[static_cast<size_t>(p)];
        // Emptied first, because append would add to the bars of the previous patch.
        set->remove(0, set->count());
        set->setLabel(kp::ToQ(patch.Titles[static_cast<size_t>(p)]));
        for (uint16_t v : patch.Values[static_cast<size_t>(p)])
            set->append(v);
    }
}

// Adds nine bars to each set, then overwrites all the bars it holds, those of a patch included:
// bar 3 of the third set becomes 3 + 20 - 2 = 21.
void TChartForm1a::Button1Click()
{
    for (size_t j = 0; j < Series.size(); ++j) {
        QBarSet* set = Series[j];
        for (int k = 0; k < 9; ++k)
            set->append(k);
        for (int k = 0; k < set->count(); ++k)
            set->replace(k, k + 20 - static_cast<int>(j));
    }
}

void TChartForm1a::Button2Click()
{
    showMinimized();
}
