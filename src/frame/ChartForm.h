// The chart window: the pixel values of a 9 x 9 patch around the last right
// click on an image window as bars, one bar set per band row, titled with its
// image line. A top-level window shown maximised when it is filled.
#pragma once
#include <QColor>
#include <QWidget>

#include <vector>

class QBarCategoryAxis;
class QBarSeries;
class QBarSet;
class QChart;
class QChartView;
class QLabel;
class QPushButton;
class QValueAxis;
class TFormBildausschnitt;

class TChartForm1a : public QWidget {
    Q_OBJECT
public:
    explicit TChartForm1a(QWidget* parent = nullptr);

    // The plot area's colour: unlike every series' colour, white included.
    static inline const QColor PlotBackground{200, 215, 230};

    QChartView* Chart1;
    QChart* Chart;
    // Series1 .. Series9: the bar sets; those in use stand in Bars.
    std::vector<QBarSet*> Series;
    QBarSeries* Bars;
    QBarCategoryAxis* BottomAxis;
    QValueAxis* LeftAxis;
    QLabel* Label1;
    QPushButton* Button2;
    QPushButton* Button1;

    int SeriesNumber = 9;
    int ShowMarks = 1;

    void FormCreate();
    // Fills the chart from the image window's click position (its "Chart").
    void Fill(TFormBildausschnitt& window);
    void Button1Click();
    void Button2Click();

private:
    void UseSeries(int m);
};
