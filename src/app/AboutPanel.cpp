/*
 * Builds the panel that tells about the program, and fills the entry panel beside it with the
 * program's own details. The constructor lays out the texts in a top and a bottom part and chains
 * their Tab order, which enter() starts at the version. A click or key on the link arrives through
 * eventFilter(), a screen reader's press through LinkAccessible, and both end in urlClicked. The
 * panel opens no address and closes nothing itself: urlClicked and closeRequested leave that to
 * the connected code.
 */
#include "app/AboutPanel.h"

#include "app/AppIcon.h"
#include "app/EntryPanel.h"
#include "app/UserGuideText.h"
#include "settings/ReadMeFile.h"

#include "NumiraVersion.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

namespace {
const QString HomePage = QStringLiteral("https://www.quarvel.example/numira");
const QString MakerMail = QStringLiteral("numira@quarvel.example");
const char* const LinkProperty = "numiraLink";

// The home-page label reads as a link named by its address, which Enter or the press
// action opens, as a click does.
class LinkAccessible : public QAccessibleWidget
{
public:
    explicit LinkAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override
    {
        // Where it leads, and the address it opens.
        if (t == QAccessible::Name)
            return AboutPanel::tr("Home page, %1").arg(label()->toolTip());
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        // The label sits in the bottom part, and that in the panel, hence two steps up. With
        // another container between them the cast would give null and the press would do nothing.
        if (name == pressAction())
            if (auto* panel = qobject_cast<AboutPanel*>(label()->parentWidget()->parentWidget()))
                emit panel->urlClicked();
    }

private:
    QLabel* label() const { return static_cast<QLabel*>(widget()); }
};

// Qt calls this with an object's class name and then with those of its base classes; null leaves
// the object to other factories. Only a QLabel that carries the link property gets the link
// interface, so the panel's other labels keep Qt's usual one.
QAccessibleInterface* makeInterface(const QString& className, QObject* object)
{
    if (className == QLatin1String("QLabel") && object->property(LinkProperty).toBool())
        return new LinkAccessible(static_cast<QLabel*>(object));
    return nullptr;
}

// A label the keyboard can reach, so that a screen reader reads it on Tab.
void makeReachable(QLabel* label)
{
    // In this order: the interaction flags set a focus policy of their own.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setFocusPolicy(Qt::StrongFocus);
}
} // namespace

AboutPanel::AboutPanel(QWidget* parent) : QFrame(parent)
{
    // The initialiser of a local static runs once in the process, so a second panel does not
    // install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(makeInterface);
        return true;
    }();
    Q_UNUSED(installed);
    setObjectName(QStringLiteral("AboutPanel"));
    setAccessibleName(tr("About"));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    auto* column = new QVBoxLayout(this);

    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("AboutPanelTop"));
    auto* topGrid = new QGridLayout(top);
    auto* image = new QLabel(top);
    image->setObjectName(QStringLiteral("Image1"));
    image->setPixmap(AppIcon::icon().pixmap(32, 32));
    image->setAccessibleName(tr("Program icon"));
    VersionLabel = new QLabel(QString::fromLatin1(Numira::Title), top);
    VersionLabel->setObjectName(QStringLiteral("VersionLabel"));
    auto* copyright = new QLabel(tr("Copyright \u00A9 Quarvel AB"), top);
    copyright->setObjectName(QStringLiteral("Label4"));
    topGrid->addWidget(image, 0, 0, 2, 1, Qt::AlignTop);
    topGrid->addWidget(VersionLabel, 0, 1);
    topGrid->addWidget(copyright, 1, 1);
    topGrid->setColumnStretch(1, 1);

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("AboutPanelBottom"));
    auto* bottomColumn = new QVBoxLayout(bottom);
    auto* bevel = new QFrame(bottom);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    auto* mail = new QLabel(MakerMail, bottom);
    mail->setObjectName(QStringLiteral("Label6"));
    UrlLabel = new QLabel(bottom);
    UrlLabel->setObjectName(QStringLiteral("UrlLabel"));
    UrlLabel->setProperty(LinkProperty, true);
    // An interface made before the mark was set would read it as a label.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(UrlLabel))
        if (made->role() != QAccessible::Link)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    UrlLabel->setText(HomePage);
    UrlLabel->setToolTip(HomePage);
    // The palette's link colour, so the link reads on a dark palette as on a light one.
    UrlLabel->setForegroundRole(QPalette::Link);
    QFont underlined = UrlLabel->font();
    underlined.setUnderline(true);
    UrlLabel->setFont(underlined);
    UrlLabel->setCursor(Qt::PointingHandCursor);
    // Reachable by Tab, and Enter or Space opens it, as a click does.
    UrlLabel->setFocusPolicy(Qt::StrongFocus);
    UrlLabel->installEventFilter(this);
    bottomColumn->addWidget(bevel);
    bottomColumn->addWidget(mail);
    bottomColumn->addWidget(UrlLabel);

    column->addWidget(top);
    column->addStretch(1);
    column->addWidget(bottom);

    for (QLabel* label : {VersionLabel, copyright, mail})
        makeReachable(label);
    // Each call puts its second widget after its first, so the pairs must follow one another in
    // this order to form one chain from the version to the link.
    setTabOrder(VersionLabel, copyright);
    setTabOrder(copyright, mail);
    setTabOrder(mail, UrlLabel);
    // Esc leaves the panel from anywhere inside it.
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // The default context is the whole window, where Esc would ask to close the panel even with
    // the focus in another part of it.
    close->setContext(Qt::WidgetWithChildrenShortcut);
    connect(close, &QShortcut::activated, this, &AboutPanel::closeRequested);
}

void AboutPanel::enter()
{
    VersionLabel->setFocus(Qt::OtherFocusReason);
}

QSize AboutPanel::minimumSizeHint() const
{
    // expandedTo takes the larger of each dimension: a hint of 150 by 80 becomes 209 by 80, one of
    // 260 by 80 stays, and the 0 leaves the height as it is.
    return QFrame::minimumSizeHint().expandedTo(QSize(NarrowestWidth, 0));
}

QSize AboutPanel::sizeHint() const
{
    return QFrame::sizeHint().expandedTo(QSize(NarrowestWidth, 0));
}

QString AboutPanel::url() const
{
    // The tool tip is where the label keeps its address, and LinkAccessible names the link from it
    // too, so a change of the tool tip changes both.
    return UrlLabel->toolTip();
}

bool AboutPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == UrlLabel && event->type() == QEvent::MouseButtonRelease) {
        emit urlClicked();
        return true;
    }
    if (watched == UrlLabel && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Qt tells the main Return key from the keypad's Enter, so both are named; other keys, Tab
        // among them, go on to the label.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            emit urlClicked();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void AboutPanel::showIn(EntryPanel& panel, const QString& readMe)
{
    // Set before the read-me is read, because a FileError leaves the function there and the
    // company, system and version further down are then not filled in.
    panel.setProgram(QStringLiteral("Numira"));
    if (!readMe.isEmpty()) {
        panel.setSerialScrolls(true);
        panel.showLongText(UserGuideText::reflowed(ReadMeFile::read(readMe)));
    }
    panel.setCompany(QStringLiteral("Quarvel AB"));
    panel.setOS(QStringLiteral("Win 95/98/ME"));
    panel.setVersion(QString::fromLatin1(Numira::Version));
}
