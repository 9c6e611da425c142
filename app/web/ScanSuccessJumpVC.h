#pragma once

#include "platform/ui/ViewController.h"

// The scan result page: a scanned bar code shown as text under a red heading; a scanned
// address is kept but not shown. Its back button pops one page (comeFromVC 0) or to the root
// of the stack (1).
class ScanSuccessJumpVC : public platform::ViewController
{
    Q_OBJECT
public:
    explicit ScanSuccessJumpVC(QObject *parent = nullptr);

    quint64 comeFromVC() const { return m_comeFromVC; }
    void setComeFromVC(quint64 comeFrom) { m_comeFromVC = comeFrom; }
    QString jump_URL() const { return m_jumpURL; }
    void setJump_URL(const QString &address) { m_jumpURL = address; }
    QString jump_bar_code() const { return m_jumpBarCode; }
    void setJump_bar_code(const QString &code) { m_jumpBarCode = code; }

    void viewDidLoad() override;
    void setupNavigationItem();
    void left_BarButtonItemAction();
    void right_BarButtonItemAction();
    void setupLabel();

    // The page for a scanned text: an address ("http...") as jump_URL, anything else as the
    // bar code.
    static ScanSuccessJumpVC *forScannedText(const QString &text, quint64 comeFrom);

private:
    quint64 m_comeFromVC = 0;
    QString m_jumpURL;
    QString m_jumpBarCode;
};
