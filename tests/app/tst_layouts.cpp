/*
 * Checks that the add dialog and the About panel show their controls whole at three font scales,
 * and that their labels follow a dark palette. The layout tests build the widgets under the font
 * in question, let the layout settle and expect an empty list of faults. The palette tests change
 * the palette of the whole application, so they put the old one back before their checks, where a
 * failure could leave the function early.
 */
#include "dialogs/TForm3.h"
#include "entries/EntryHandOver.h"
#include "support/LayoutChecks.h"
#include "support/WindowFixture.h"

#include <QImage>
#include <QLabel>
#include <QtTest>

namespace {
// Object names, not shown texts: a control renamed in the dialog must be renamed here as well.
const QStringList DialogControls{"LabelProgram", "EditProgram", "LabelSerial", "MemoSerial",
                                 "LabelCompany", "EditCompany", "LabelOS",     "ComboBoxOS",
                                 "LabelVersion", "EditVersion", "BitBtnOK",    "BitBtnBounce",
                                 "BitBtnCancel"};
const QStringList AboutControls{"Image1", "VersionLabel", "Label4", "Bevel1", "Label6", "UrlLabel"};

// The About panel shown in a window that is on screen and laid out.
struct AboutShown
{
    // Held as a member so that the window lives as long as this object; the pointer from panel()
    // must not be used after that.
    WindowFixture f;
    AboutShown()
    {
        TForm1& w = f.start();
        w.ShowAbout();
        w.show();
        settleLayout(&w);
    }
    QWidget* panel() const { return f.child<QWidget>("AboutPanel"); }
};
} // namespace

class TestLayouts : public QObject
{
    Q_OBJECT
private slots:
    void addDialogShowsEveryControlWhole_data();
    void addDialogShowsEveryControlWhole();
    void aboutPanelShowsEveryControlWhole_data();
    void aboutPanelShowsEveryControlWhole();
    void linkTakesThePalettesLinkColour();
    void textsReadOnADarkPalette();
};

void TestLayouts::addDialogShowsEveryControlWhole_data()
{
    QTest::addColumn<qreal>("scale");
    // Written as 1.0 and 2.0, since Qt Test wants each value to have the column's type and an int
    // would not match.
    QTest::newRow("1x") << 1.0;
    QTest::newRow("1.5x") << 1.5;
    QTest::newRow("2x") << 2.0;
}

void TestLayouts::addDialogShowsEveryControlWhole()
{
    QFETCH(qreal, scale);
    FakePrompts prompts;
    EntryHandOver handOver;
    TForm3 shared;
    // Measured before the scaled font is set, in a dialog that is gone again when the lambda
    // returns. At 1x both sizes may be equal, which the comparison at the end allows.
    const QSize plain = [&] {
        TForm3 dialog(handOver, prompts, &shared);
        dialog.show();
        settleLayout(&dialog);
        return dialog.size();
    }();
    ScaledFont font(scale);
    TForm3 dialog(handOver, prompts, &shared);
    dialog.show();
    settleLayout(&dialog);
    expectNoFaults(layoutFaults(&dialog, DialogControls));
    // A larger font makes the dialog larger, never smaller.
    QVERIFY(dialog.width() >= plain.width() && dialog.height() >= plain.height());
}

void TestLayouts::aboutPanelShowsEveryControlWhole_data()
{
    addDialogShowsEveryControlWhole_data();
}

void TestLayouts::aboutPanelShowsEveryControlWhole()
{
    QFETCH(qreal, scale);
    // Comes before the window, so that the panel is built and laid out with the scaled font.
    ScaledFont font(scale);
    AboutShown about;
    expectNoFaults(layoutFaults(about.panel(), AboutControls));
    // Nor is the panel itself cut by the window or run into by the entry panel.
    expectNoFaults(layoutFaults(about.f.form.get(), {"AboutPanel", "PanelProgram"}));
    QVERIFY(about.panel()->width() >= about.panel()->minimumSizeHint().width());
}

void TestLayouts::linkTakesThePalettesLinkColour()
{
    const QPalette old = QApplication::palette();
    QApplication::setPalette(darkPalette());
    AboutShown about;
    auto* url = about.f.child<QLabel>("UrlLabel");
    // Grabbed while the dark palette is still set; afterwards the label could be drawn in the old
    // colours.
    const QImage image = url->grab().toImage();
    QApplication::setPalette(old);
    QVERIFY(url->font().underline());
    // The underline is drawn solid in the text's colour.
    const QRgb link = darkPalette().color(QPalette::Link).rgb();
    int linkPixels = 0;
    // Counts exact matches, with the mask leaving out alpha. Smoothed glyph edges blend with the
    // background and do not count, but the underline does: a label 120 wide needs 60 such pixels.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            linkPixels += (image.pixel(x, y) & 0xFFFFFF) == (link & 0xFFFFFF);
    QVERIFY2(linkPixels >= url->width() / 2, qPrintable(QString::number(linkPixels)));
}

void TestLayouts::textsReadOnADarkPalette()
{
    const QPalette old = QApplication::palette();
    QApplication::setPalette(darkPalette());
    AboutShown about;
    FakePrompts prompts;
    EntryHandOver handOver;
    TForm3 shared;
    TForm3 dialog(handOver, prompts, &shared);
    // Collected rather than checked one by one, so that a run reports every failing label and the
    // palette is restored first.
    QStringList faults;
    // The cast gives both elements the type QWidget*, without which the list's type could not be
    // deduced.
    for (QWidget* top : {static_cast<QWidget*>(&dialog), about.panel()}) {
        for (QLabel* label : top->findChildren<QLabel*>()) {
            // A style sheet would pin its colours whatever the palette.
            if (!label->styleSheet().isEmpty())
                faults << label->objectName() + QStringLiteral(": style sheet");
            // Without text there is no contrast to judge, though the style sheet rule above holds
            // for empty labels too.
            if (label->text().isEmpty())
                continue;
            const QPalette& p = label->palette();
            const double ratio =
                contrastRatio(p.color(label->foregroundRole()), p.color(label->backgroundRole()));
            if (ratio < 4.5)
                faults << QStringLiteral("%1: contrast %2").arg(label->objectName()).arg(ratio);
        }
    }
    QApplication::setPalette(old);
    expectNoFaults(faults);
}

QTEST_MAIN(TestLayouts)
#include "tst_layouts.moc"
