#pragma once

#include <QWidget>
#include <array>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;

namespace dialogs {

// The two-letter code of a language entry such as "DE - Deutsch": the text before the first
// " - ", trimmed; "" without one.
QString sprachCode(const QString& entry);
// A speaking rate as typed: the leading decimal number, rounded half to even; 0 without one.
int tempoAusText(const QString& text);
// The 246 entries of the language lists, in the order they are added.
const QStringList& sprachListe();

// Translates a text through the translation web page and reads marked text aloud.
class frmTranslation : public QWidget {
    Q_OBJECT
public:
    explicit frmTranslation(QWidget* parent = nullptr);

    void RegistryLesen();
    void Sprecherstimme();

    void cmdOK_Click();
    void cmdButton_Click(int index);

    QString Stimme;
    int Tempo = 0;
    bool ZielAktiv = false;

    std::array<QPushButton*, 4> cmdButton{};
    QComboBox* cboVon = nullptr;
    QComboBox* cboNach = nullptr;
    QPushButton* cmdOK = nullptr;
    QPlainTextEdit* txtQuelle = nullptr;
    QPlainTextEdit* txtZiel = nullptr;
    QStatusBar* StatusBar1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void vorlesen();

    QWidget* m_banner = nullptr;
    bool m_unloaded = false;
};

} // namespace dialogs
