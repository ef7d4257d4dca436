/*
 * Builds and runs the reminder editor dialog. The repeat-kind radio group decides which inputs are
 * shown: the time panel, the date, the weekday boxes or the day of the month. A one-second timer
 * keeps a red clock line current. OK runs CheckInput, WriteAlam and the subclass's SaveAlam, in
 * that order, against the shared Alam object. The modify window also uses ShowAlam to fill the
 * controls from what Alam holds. ShowAddAlam and ShowModAlam set RepeatOffset and the target
 * before running the window modally.
 */
#include "alameditor.h"

#include "alam.h"
#include "common/clock.h"
#include "common/exceptionhandler.h"
#include "common/exceptions.h"
#include "common/namedcontrols.h"
#include "controls/radiogroup.h"
#include "valuelists/valuelistbox.h"
#include "valuelists/valuelistwindow.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTimer>

namespace {

// Pixel width of the two-character hour, minute and month-day fields.
const int NumberWidth = 28;
const int ClockTickMilliseconds = 1000;
// LastHour, LastMinute and LastMonthDay are the highest values the matching number fields accept;
// a larger number is cut back to them.
const int LastHour = 23;
const int LastMinute = 59;
const int LastMonthDay = 31;
const QString ValueListKey = QStringLiteral("Alam");
const QString ClockFormat = QStringLiteral("yyyy年M月d日 HH:mm:ss");
const QString DayFormat = QStringLiteral("yyyy-MM-dd");

// A caption in the window's left column, wide enough for four characters.
QLabel* rowLabel(const QString& text, QWidget* buddy, const char* name)
{
    QLabel* caption = buddyLabel(text, buddy, name);
    // Every left-column caption is at least as wide as a four-character caption plus 4 pixels, so
    // the input column starts at the same x on every row.
    caption->setMinimumWidth(caption->fontMetrics().horizontalAdvance(QStringLiteral("提醒时间")) + 4);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return caption;
}

// A panel keeps its place when hidden, so the rows below it do not move
// when the repeat kind changes.
QWidget* panel(const char* name)
{
    auto* widget = named(new QWidget, name);
    QSizePolicy policy = widget->sizePolicy();
    // Without this, hiding the weekday or month-day panel would let the grid close the gap, and
    // the title and content rows would jump.
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
    return widget;
}

QHBoxLayout* rowLayout(QWidget* panel = nullptr)
{
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    return row;
}

// A two-character number field whose number is kept at or below highest
// on every change (a text that is no number is left alone) and which gets
// blankValue back when it is left empty or blank.
QLineEdit* numberField(const char* name, const QString& text, int highest, const QString& blankValue)
{
    // Example: in the minute field (highest 59), typing "75" is replaced at once by "59". A
    // cleared field becomes "0" when editing finishes.
    auto* edit = named(new QLineEdit(text), name);
    edit->setMaxLength(2);
    edit->setFixedWidth(NumberWidth);
    edit->setAlignment(Qt::AlignRight);
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, highest](const QString& typed) {
        bool isNumber = false;
        // isNumber is false for empty or non-numeric text, and such text is left as typed.
        if (typed.toInt(&isNumber) > highest && isNumber)
            edit->setText(QString::number(highest));
    });
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit, blankValue] {
        if (edit->text().trimmed().isEmpty())
            edit->setText(blankValue);
    });
    return edit;
}

// Returns fallback when the text is not a number, for example when it is empty.
int numberOf(const QLineEdit* edit, int fallback)
{
    bool isNumber = false;
    const int number = edit->text().toInt(&isNumber);
    return isNumber ? number : fallback;
}

} // namespace

QString WeekdayName(const QDate& date)
{
    static const QString names[] = {QStringLiteral("星期日"), QStringLiteral("星期一"), QStringLiteral("星期二"),
                                    QStringLiteral("星期三"), QStringLiteral("星期四"), QStringLiteral("星期五"),
                                    QStringLiteral("星期六")};
    // QDate::dayOfWeek gives 1 for Monday through 7 for Sunday, and % 7 turns Sunday into 0.
    // Example: Sunday gives 7 % 7 = 0, which is "星期日", and Monday gives 1, which is "星期一".
    return names[date.dayOfWeek() % 7];
}

TFormBaseAlam::TFormBaseAlam(QWidget* parent)
    : TFormBaseDlg(parent)
{
    // Every row is placed in a single grid: the clock line, the repeat choices, the time panel
    // across both columns, the weekday or month-day panel, the title with its "+" button, and the
    // note. Only the note row stretches.
    setFixedSize(420, 360);

    createClockLine();
    rd1 = named(new TRadioGroup, "rd1");
    rd1->setAccessibleName(QStringLiteral("重复频率"));
    LabRe = rowLabel(QStringLiteral("重复频率"), rd1, "LabRe");
    connect(rd1, &TRadioGroup::Clicked, this, &TFormBaseAlam::rd1Click);

    cbbTitle = named(new TValueListBox(ValueListKey), "cbbTitle");
    cbbTitle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Label5 = rowLabel(QStringLiteral("提醒标题"), cbbTitle, "Label5");
    btn200004 = named(new QPushButton(QStringLiteral("+")), "btn200004");
    btn200004->setFixedSize(cbbTitle->sizeHint().height(), cbbTitle->sizeHint().height());
    btn200004->setAutoDefault(false);
    btn200004->setToolTip(QStringLiteral("选择信息列表"));
    // The "+" button edits the preset list stored under ValueListKey, the same key that cbbTitle
    // reads from.
    connect(btn200004, &QPushButton::clicked, this, [] { EditValueList(ValueListKey); });

    mmoNote = named(new QPlainTextEdit, "mmoNote");
    mmoNote->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmoNote->setTabChangesFocus(true);
    Label4 = rowLabel(QStringLiteral("提醒内容"), mmoNote, "Label4");
    Label4->setAlignment(Qt::AlignRight | Qt::AlignTop);

    auto* grid = new QGridLayout(contentArea());
    grid->setContentsMargins(10, 8, 12, 8);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    grid->addWidget(Label2, 0, 0);
    auto* clock = rowLayout();
    clock->setSpacing(12);
    clock->addWidget(LabNow);
    clock->addWidget(LabLabWeeks);
    clock->addStretch(1);
    grid->addLayout(clock, 0, 1);
    grid->addWidget(LabRe, 1, 0);
    grid->addWidget(rd1, 1, 1);
    grid->addWidget(createTimePanel(), 2, 0, 1, 2);
    // The weekdays and the day of the month share one place; at most one shows.
    grid->addWidget(createWeekdayPanel(), 3, 1);
    grid->addWidget(createMonthDayPanel(), 3, 1);
    grid->addWidget(Label5, 4, 0);
    auto* title = rowLayout();
    title->setSpacing(0);
    title->addWidget(cbbTitle);
    title->addWidget(btn200004);
    grid->addLayout(title, 4, 1);
    grid->addWidget(Label4, 5, 0);
    grid->addWidget(mmoNote, 5, 1);
    // The note row takes all spare height, and column 1 takes all spare width.
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(1, 1);

    tmr1 = named(new QTimer(this), "tmr1");
    tmr1->setInterval(ClockTickMilliseconds);
    connect(tmr1, &QTimer::timeout, this, &TFormBaseAlam::tmr1Timer);
    tmr1->start();
    // The clock line shows at once, not a second after opening.
    tmr1Timer();
}

void TFormBaseAlam::createClockLine()
{
    LabNow = named(new QLabel, "LabNow");
    LabLabWeeks = named(new QLabel, "LabLabWeeks");
    Label2 = rowLabel(QStringLiteral("现在时间"), nullptr, "Label2");
    QPalette red = palette();
    red.setColor(QPalette::WindowText, Qt::red);
    // The caption, the time and the weekday name share one red palette.
    for (QLabel* line : {Label2, LabNow, LabLabWeeks})
        line->setPalette(red);
}

QWidget* TFormBaseAlam::createTimePanel()
{
    pnlAlamTime = panel("pnlAlamTime");
    const QString zero = QStringLiteral("0");
    edtHour = numberField("edtHour", QStringLiteral("9"), LastHour, zero);
    // The hour starts at 9 and the minute at 0. Both fall back to "0" when left blank.
    edtMinute = numberField("edtMinute", zero, LastMinute, zero);
    // Only digits get in, typed or pasted.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    edtHour->setValidator(digits);
    edtMinute->setValidator(digits);
    Label1 = rowLabel(QStringLiteral("提醒时间"), edtHour, "Label1");
    Label7 = named(new QLabel(QStringLiteral("时")), "Label7");
    Label8 = buddyLabel(QStringLiteral("分"), edtMinute, "Label8");

    // The date starts at today's date according to Clock.
    DBDay = named(new QDateEdit(Clock::now().date()), "DBDay");
    DBDay->setCalendarPopup(true);
    DBDay->setDisplayFormat(DayFormat);
    LabDay = buddyLabel(QStringLiteral("提醒日期"), DBDay, "LabDay");

    QHBoxLayout* row = rowLayout(pnlAlamTime);
    row->setSpacing(6);
    for (QWidget* control : std::initializer_list<QWidget*>{Label1, edtHour, Label7, edtMinute, Label8})
        row->addWidget(control);
    row->addSpacing(24);
    row->addWidget(LabDay);
    row->addWidget(DBDay);
    row->addStretch(1);
    return pnlAlamTime;
}

QWidget* TFormBaseAlam::createWeekdayPanel()
{
    static const QString captions[] = {QStringLiteral("周一"), QStringLiteral("周二"), QStringLiteral("周三"),
                                       QStringLiteral("周四"), QStringLiteral("周五"), QStringLiteral("周六"),
                                       QStringLiteral("周日")};
    pnlWork = panel("pnlWork");
    QHBoxLayout* row = rowLayout(pnlWork);
    for (int day = 0; day < 7; ++day) {
        // The boxes are named chk1 to chk7. Index 0 is Monday, so box day stands for digit day +
        // 1.
        auto* box = named(new QCheckBox(captions[day]), QStringLiteral("chk%1").arg(day + 1));
        chkWeekdays[day] = box;
        row->addWidget(box);
    }
    row->addStretch(1);
    // The panel starts hidden; rd1Click shows it only for RepeatWeekly.
    pnlWork->hide();
    return pnlWork;
}

QWidget* TFormBaseAlam::createMonthDayPanel()
{
    pnlMon = panel("pnlMon");
    // The day of the month starts at 1, is capped at 31 and returns to 1 when left blank.
    edtMonWeek = numberField("edtMonWeek", QStringLiteral("1"), LastMonthDay, QStringLiteral("1"));
    LabMonWord = buddyLabel(QStringLiteral("每月"), edtMonWeek, "LabMonWord");
    LabModWordAlam = named(new QLabel(QStringLiteral("号提醒")), "LabModWordAlam");
    QHBoxLayout* row = rowLayout(pnlMon);
    row->addWidget(LabMonWord);
    row->addWidget(edtMonWeek);
    row->addWidget(LabModWordAlam);
    row->addStretch(1);
    pnlMon->hide();
    return pnlMon;
}

void TFormBaseAlam::FormShow()
{
    // The first RepeatOffset captions are not offered. Example: with offset 1, item 0 is caption 1
    // and so repeat code 1.
    const QStringList captions = RepeatCaptions.mid(RepeatOffset);
    rd1->SetItems(captions, captions.size());
    // The choices were made last; the controls below them follow them in the tab order.
    QWidget* previous = rd1->Button(captions.size() - 1);
    QList<QWidget*> below{edtHour, edtMinute, DBDay};
    below << QList<QWidget*>(std::begin(chkWeekdays), std::end(chkWeekdays));
    below << QList<QWidget*>{edtMonWeek, cbbTitle, btn200004, mmoNote, btnOK, btnCancel};
    for (QWidget* next : below) {
        QWidget::setTabOrder(previous, next);
        previous = next;
    }
    // rd1Click is called directly so the panels match item 0 even though no click happened.
    rd1->SetItemIndex(0);
    rd1Click();
    FocusFirstInput();
}

void TFormBaseAlam::FocusFirstInput()
{
    // The time panel is hidden only for RepeatNever; the title is then the first input.
    if (pnlAlamTime->isHidden())
        cbbTitle->setFocus();
    else
        edtHour->setFocus();
}

int TFormBaseAlam::repeatCode() const
{
    // This inverts the caption slicing in FormShow: item index plus RepeatOffset gives the repeat
    // code that is stored in ReDay.
    return rd1->ItemIndex() + RepeatOffset;
}

void TFormBaseAlam::rd1Click()
{
    const int code = repeatCode();
    // The date is shown only for one-time reminders. When the whole time panel is hidden, LabDay
    // and DBDay keep their old state and are hidden along with it.
    pnlAlamTime->setVisible(code != RepeatNever);
    if (code != RepeatNever) {
        LabDay->setVisible(code == RepeatOnce);
        DBDay->setVisible(code == RepeatOnce);
    }
    pnlWork->setVisible(code == RepeatWeekly);
    pnlMon->setVisible(code == RepeatMonthly);
}

void TFormBaseAlam::tmr1Timer()
{
    const QDateTime now = Clock::now();
    // Called every second by tmr1, and once in the constructor.
    LabNow->setText(now.toString(ClockFormat));
    LabLabWeeks->setText(WeekdayName(now.date()));
}

QString TFormBaseAlam::weekdayDigits() const
{
    // Example: with Monday, Wednesday and Friday ticked the result is "135". With none ticked it
    // is empty.
    QString digits;
    for (int day = 0; day < 7; ++day) {
        if (chkWeekdays[day]->isChecked())
            digits += QString::number(day + 1);
    }
    return digits;
}

void TFormBaseAlam::CheckInput()
{
    // The checks run in order and the first failure throws. Because btnOKClick calls this first, a
    // failure happens before WriteAlam, so Alam is left unchanged.
    if (cbbTitle->currentText().trimmed().isEmpty())
        throw Exception(QStringLiteral("回访提醒标题不能为空！"));
    const int code = repeatCode();
    // An empty hour or minute counts as 0, as it is stored.
    const QDateTime moment(DBDay->date(), QTime(numberOf(edtHour, 0), numberOf(edtMinute, 0)));
    // Only a one-time reminder is compared against the clock. Other repeat kinds may carry any
    // date.
    if (code == RepeatOnce && moment < Clock::now())
        throw Exception(QStringLiteral("设置的提醒时间不能早于现在时间！"));
    if (code == RepeatWeekly && weekdayDigits().isEmpty())
        throw Exception(QStringLiteral("必须选择周几提醒！"));
}

void TFormBaseAlam::WriteAlam()
{
    Alam->ReDay = repeatCode();
    Alam->iHour = numberOf(edtHour, 0);
    Alam->iMinute = numberOf(edtMinute, 0);
    // For weekly reminders the ticked digits are stored as a number, for example "135" becomes
    // 135. For every other kind the day of the month is stored, falling back to 1.
    Alam->iMonWeek = Alam->ReDay == RepeatWeekly ? weekdayDigits().toInt() : numberOf(edtMonWeek, 1);
    // Only the day is stored, at its start; the hour and minute go to their own fields.
    Alam->AlamDate = DBDay->date().startOfDay();
    Alam->ReTitle = cbbTitle->currentText();
    Alam->ReMark = mmoNote->toPlainText();
}

void TFormBaseAlam::ShowAlam()
{
    edtHour->setText(QString::number(Alam->iHour));
    edtMinute->setText(QString::number(Alam->iMinute));
    rd1->SetItemIndex(Alam->ReDay - RepeatOffset);
    // The panels are switched before the repeat-specific values are filled in.
    rd1Click();
    const QString monWeek = QString::number(Alam->iMonWeek);
    if (Alam->ReDay == RepeatWeekly) {
        for (int day = 0; day < 7; ++day)
            chkWeekdays[day]->setChecked(monWeek.contains(QString::number(day + 1)));
    } else {
        edtMonWeek->setText(monWeek);
    }
    // An invalid stored date leaves the date at its current value, which is today's date unless
    // changed.
    if (Alam->AlamDate.isValid())
        DBDay->setDate(Alam->AlamDate.date());
    cbbTitle->setEditText(Alam->ReTitle);
    mmoNote->setPlainText(Alam->ReMark);
}

void TFormBaseAlam::btnOKClick()
{
    CheckInput();
    WriteAlam();
    // The dialog closes only when the subclass reports the values as stored. Otherwise it stays
    // open for another try.
    if (SaveAlam())
        done(ResultOK);
}

TFormAddAlam::TFormAddAlam(QWidget* parent)
    : TFormBaseAlam(parent)
{
    setObjectName(QStringLiteral("FormAddAlam"));
    setWindowTitle(QStringLiteral("新建提醒"));
}

bool TFormAddAlam::SaveAlam()
{
    // The reminder is tied to CustomerGUID, which is empty when the reminder belongs to no
    // customer.
    Alam->sGUID = CustomerGUID;
    Alam->Add();
    return true;
}

TFormModAlam::TFormModAlam(QWidget* parent)
    : TFormBaseAlam(parent)
{
    setObjectName(QStringLiteral("FormModAlam"));
    setWindowTitle(QStringLiteral("修改提醒"));
}

void TFormModAlam::FormShow()
{
    TFormBaseAlam::FormShow();
    // The loaded state is captured right after the base FormShow and before the controls are
    // filled, so a later save can compare against it.
    m_loaded = Alam->Loaded;
    ShowAlam();
    // Focus is set again because ShowAlam may have hidden the time panel, for example for a
    // reminder that never repeats.
    FocusFirstInput();
}

bool TFormModAlam::SaveAlam()
{
    // texts holds the question that asks whether to overwrite another workstation's change, plus
    // AlamGone.
    static const TOverwriteTexts texts{QStringLiteral("该提醒已被其他工作站修改。是否用你的修改覆盖？"), AlamGone};
    return SaveLoadedRecord(
        texts,
        [this] {
            // The first function writes the controls into Alam and modifies AlamId against
            // m_loaded. The second calls TakeStored on m_loaded. The third reads the stored
            // reminder again, records its state and shows it.
            WriteAlam();
            return Alam->Modify(AlamId, m_loaded);
        },
        [this] { m_loaded.TakeStored(); },
        [this] {
            Alam->Load(AlamId);
            m_loaded = Alam->Loaded;
            ShowAlam();
        });
}

int ShowAddAlam(const QString& customerGuid, int offset)
{
    TFormAddAlam form;
    form.RepeatOffset = offset;
    form.CustomerGUID = customerGuid;
    // Returns the dialog's result code from exec.
    return form.exec();
}

int ShowModAlam(const QString& id, int offset)
{
    TFormModAlam form;
    form.RepeatOffset = offset;
    form.AlamId = id;
    // Read before the window shows: a reminder deleted meanwhile is reported
    // and no empty window opens.
    try {
        // If the load throws, the failure is reported and ResultCancel is returned without the
        // window being shown.
        Alam->Load(id);
    } catch (const std::exception& failure) {
        ExceptionHandler->ReportException(failure);
        return TFormDialog::ResultCancel;
    }
    return form.exec();
}
