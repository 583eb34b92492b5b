#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QImage>

#include "CMArchive.h"

class QFont;
class QFontMetricsF;
class QPainter;
class QString;
class CMRData;
class CMREGOBJ;
class UserInteraction;

// Lengths as the drawing and page arithmetic use them: a value clamped to
// +-kReportUnitLimit, NaN as 0, so that sums of a few of them never overflow an int.
inline constexpr int kReportUnitLimit = 1 << 28;
int ClampReportUnits(double dValue);
int ClampReportUnits(std::int64_t nValue);

// A colour as 0x00BBGGRR.
using COLORREF = std::uint32_t;

// The 60-byte logical-font record of templates. The face name is kept as its 32 raw ANSI
// bytes so that whatever follows the terminator is written back unchanged.
struct LOGFONT {
    std::int32_t lfHeight = 0;
    std::int32_t lfWidth = 0;
    std::int32_t lfEscapement = 0;
    std::int32_t lfOrientation = 0;
    std::int32_t lfWeight = 0;
    std::uint8_t lfItalic = 0;
    std::uint8_t lfUnderline = 0;
    std::uint8_t lfStrikeOut = 0;
    std::uint8_t lfCharSet = 0;
    std::uint8_t lfOutPrecision = 0;
    std::uint8_t lfClipPrecision = 0;
    std::uint8_t lfQuality = 0;
    std::uint8_t lfPitchAndFamily = 0;
    std::array<char, 32> lfFaceName{};

    void Serialize(CMArchive& ar);
    // The face name up to its terminator, in UTF-8.
    std::string FaceName() const;
    // Sets the face name (cut to 31 ANSI bytes) and clears the rest of the field.
    void SetFaceName(const std::string& strUtf8);
    bool operator==(const LOGFONT&) const = default;
};

// Arial, normal weight: the font of a new template.
LOGFONT DefaultLogFont();

// Common part of every drawing object. Lengths are 0.1 mm; x from the left margin, y from
// the top edge of the region the object belongs to.
class CMDRAWOBJ : public CMObject {
public:
    void Serialize(CMArchive& ar) override;
    // The outline of the page rectangle with the painter's current pen.
    virtual void DrawOutline(QPainter& dc) const;
    // Draws the object of a region instance on the page being drawn (needs m_pDoc and m_pBand).
    virtual void Draw(QPainter& dc) = 0;
    // A copy for a region instance; picture bytes are shared with the template.
    virtual std::unique_ptr<CMDRAWOBJ> Clone() const = 0;

    // Page coordinates of the object in its band: x0, y0 = top + T, x1, y1 = bottom + T
    // (0.1 mm, y downward from the page top).
    int PageLeft() const;
    int PageRight() const;
    int PageTop() const;
    int PageBottom() const;

    std::int32_t m_nLeft = 0;
    std::int32_t m_nTop = 0;
    std::int32_t m_nRight = 0;
    std::int32_t m_nBottom = 0;
    std::int32_t m_bVisible = 1;
    COLORREF m_crColor = 0;
    std::string m_strName;
    std::string m_strRegion;
    std::string m_strText;
    CMRData* m_pDoc = nullptr;
    CMREGOBJ* m_pBand = nullptr;
};

class CMLINE : public CMDRAWOBJ {
public:
    static const CMRuntimeClass classCMLINE;
    const CMRuntimeClass* GetRuntimeClass() const override { return &classCMLINE; }
    void Serialize(CMArchive& ar) override;
    void DrawOutline(QPainter& dc) const override;
    void Draw(QPainter& dc) override;
    std::unique_ptr<CMDRAWOBJ> Clone() const override { return std::make_unique<CMLINE>(*this); }

    std::int32_t m_nPenStyle = 0;
    std::int32_t m_nPenWidth = 1;
    std::int32_t m_nOrientation = 0;  // 1 horizontal along the top edge, 0 vertical along the left edge
};

class CMRECTANGLE : public CMDRAWOBJ {
public:
    static const CMRuntimeClass classCMRECTANGLE;
    const CMRuntimeClass* GetRuntimeClass() const override { return &classCMRECTANGLE; }
    void Serialize(CMArchive& ar) override;
    void Draw(QPainter& dc) override;
    std::unique_ptr<CMDRAWOBJ> Clone() const override { return std::make_unique<CMRECTANGLE>(*this); }
    // Makes the rectangle a picture of these packed device-independent bitmap bytes.
    void SetPictureBytes(std::vector<std::uint8_t> bytes);

    std::int32_t m_nPenStyle = 0;
    std::int32_t m_nPenWidth = 1;
    std::int32_t m_bPicture = 0;
    std::string m_strPictureFile;
    std::int32_t m_nPictureSize = 0;
    // Packed bitmap (header, colour table, pixel bits); shared by the template and its copies.
    std::shared_ptr<const std::vector<std::uint8_t>> m_pPicture;
    // A picture handed over while filling (SetPicture); drawn when there are no picture bytes.
    QImage m_image;
};

// Text box and label share their drawing: the text on one line in the shrunken rectangle.
class CMTextObject : public CMDRAWOBJ {
public:
    // A figure that does not fit its box is drawn as this mark instead of a number with
    // its leading or trailing digits cut off.
    static constexpr const char* kOverflowMark = "####";

    void Draw(QPainter& dc) override;
    // The object's font on the page: the LOGFONT with the font size as height.
    QFont PageFont() const;
    // Whether strText fits on one line into the box as it is drawn (the box less 5 units on
    // each side, with the blank the drawing adds after the text).
    bool TextFits(const std::string& strText) const;

    std::int32_t m_nFontSize = 100;  // tenths of a point
    LOGFONT m_logFont = DefaultLogFont();
    std::int32_t m_nHAlign = 0;  // 0 left, 1 centre, 2 right
    std::int32_t m_nVAlign = 4;  // 0 top, 4 centre, 8 bottom
    // Filling state, not stored: the text is a number (SetNumber, SetNumberText), drawn whole
    // or as kOverflowMark.
    bool m_bFigure = false;

protected:
    // The text to draw; a text box with special content fills it first.
    virtual void PrepareText() {}
};

class CMTEXTBOX : public CMTextObject {
public:
    static const CMRuntimeClass classCMTEXTBOX;
    const CMRuntimeClass* GetRuntimeClass() const override { return &classCMTEXTBOX; }
    void Serialize(CMArchive& ar) override;
    std::unique_ptr<CMDRAWOBJ> Clone() const override { return std::make_unique<CMTEXTBOX>(*this); }

    enum ValueType { kText = 0, kNumber = 1, kDate = 2 };
    enum Special { kNone = 0, kPageNumber = 1, kPageCount = 2 };

    std::string m_strCaption;
    std::int32_t m_nValueType = kText;
    std::int32_t m_nSpecial = kNone;
    double m_dSampleNumber = 0.0;
    std::string m_strSampleText;
    std::int32_t m_nSampleDateStatus = 0;
    double m_dSampleDate = 0.0;
    std::string m_strDateSeparator = ".";
    std::int32_t m_nDateStyle = 0;
    std::int32_t m_nDecimals = 0;
    std::string m_strDecimalSeparator = ".";
    std::int32_t m_nNumberStyle = 0;

protected:
    void PrepareText() override;
};

class CMLABEL : public CMTextObject {
public:
    static const CMRuntimeClass classCMLABEL;
    const CMRuntimeClass* GetRuntimeClass() const override { return &classCMLABEL; }
    void Serialize(CMArchive& ar) override;
    std::unique_ptr<CMDRAWOBJ> Clone() const override { return std::make_unique<CMLABEL>(*this); }

    std::string m_strCaption2;
};

// A region: in the template a horizontal band; while filling, an instance of it that owns
// copies of the band's objects and receives the values.
class CMREGOBJ : public CMObject {
public:
    static const CMRuntimeClass classCMREGOBJ;
    const CMRuntimeClass* GetRuntimeClass() const override { return &classCMREGOBJ; }
    void Serialize(CMArchive& ar) override;

    int Height() const { return ClampReportUnits(std::int64_t(m_nBottom) - m_nTop); }
    // Moves the band so that its top edge is at nTop, keeping its height.
    void MoveTo(int nTop);
    void Draw(QPainter& dc);

    // Value setters of an instance. Each addresses every object of that name (exact,
    // case-sensitive) and shows the engine's message and returns false when none qualifies;
    // SetText, SetNumberText, SetNumber and SetDate also record the field in the template's
    // m_fieldProblems. A number that is not finite or does not fit a visible box is shown as
    // CMTextObject::kOverflowMark and recorded in m_numberOverflows (the setter still
    // succeeds).
    bool SetText(const std::string& strName, const std::string& strText);
    // A number as the text a database holds for it, set as SetText sets a text; a text that
    // reads whole as a number is checked as SetNumber checks its value.
    bool SetNumberText(const std::string& strName, const std::string& strText);
    bool SetNumber(const std::string& strName, double dValue);
    bool SetNumber(const std::string& strName, int nValue) { return SetNumber(strName, double(nValue)); }
    bool SetNumber(const std::string& strName, short nValue) { return SetNumber(strName, double(nValue)); }
    bool SetNumber(const std::string& strName, float fValue) { return SetNumber(strName, double(fValue)); }
    // dValue: days since 30 December 1899, the fraction being the time of day.
    bool SetDate(const std::string& strName, double dValue);
    bool SetVisible(const std::string& strName, bool bVisible);
    // A null image turns the rectangles back into plain outlines.
    bool SetPicture(const std::string& strName, const QImage& image);
    // nSize < 0 or pLogFont null leave that part unchanged; a label takes 10 x nSize.
    bool SetFont(const std::string& strName, int nSize, const LOGFONT* pLogFont);
    bool GetFont(const std::string& strName, int& nSize, LOGFONT& logFont);
    // Leading characters of strText that fit into the object's width less 10 units;
    // -1 after a message when the name does not select exactly one text box or label.
    int FitLength(const std::string& strName, const std::string& strText);

    std::int32_t m_nTop = 0;
    std::int32_t m_nBottom = 0;
    std::int32_t m_nWordA = 0;
    std::int32_t m_bInstance = 1;
    std::int32_t m_nWordB = 0;
    COLORREF m_crBackground = 0xFFFFFF;
    CMRData* m_pDoc = nullptr;
    std::string m_strName;
    std::string m_strSecond;
    std::vector<std::unique_ptr<CMDRAWOBJ>> m_objects;  // instances only

private:
    void Message(const std::string& strFormat, const std::string& strName) const;
    // Records a value setter that found no object (or no fitting one) of that name.
    void NoteFieldProblem(const std::string& strName, bool bNamed) const;
    // Shows the overflow mark in the text object instead of strText when the number is not
    // finite or strText does not fit; records it.
    void CheckFigure(CMTextObject& object, const std::string& strText, bool bFinite) const;
    // Sets the text of every text box of that name and value type to fnText of the box.
    bool SetBoxValue(const std::string& strName, int nValueType, const std::function<std::string(const CMTEXTBOX&)>& fnText);
};

// The text of a number as a text box with these settings shows it.
std::string FormatReportNumber(double dValue, int nDecimals, int nNumberStyle, const std::string& strDecimalSeparator);
// The text of a date as a text box with these settings shows it; empty for an unknown style.
std::string FormatReportDate(double dValue, int nDateStyle, const std::string& strDateSeparator);
// Groups the integer digits of a number text in threes with spaces (see FormatReportNumber).
std::string GroupDigits(const std::string& strNumber, int nDecimals);

// What a single-line text box of width dWidth (device units of metrics) shows of strText with
// the alignment flags: the whole text when it fits, otherwise the part that reaches the edge
// (head, tail or middle), so that an overlong text is never laid out whole.
QString VisibleText(const QString& strText, const QFont& font, const QFontMetricsF& metrics, double dWidth, int nFlags);

// A value setter that found no object of its name in a region instance (m_bNamed false), or
// none of the kind it fills (a number or date into an object that is no such text box).
struct ReportFieldProblem {
    std::string m_strRegion;
    std::string m_strField;
    bool m_bNamed = false;
};

// A number shown as the overflow mark: m_strValue is the text it would have shown.
struct ReportNumberOverflow {
    std::string m_strRegion;
    std::string m_strField;
    std::string m_strValue;
};

// A whole template: page geometry, default font, drawing objects and regions, together
// with the filling state of a report being built from it.
class CMRData : public CMObject {
public:
    static const CMRuntimeClass classCMRData;
    const CMRuntimeClass* GetRuntimeClass() const override { return &classCMRData; }
    // The body as stored after the version string.
    void Serialize(CMArchive& ar) override;

    // Links every object and region to this template (after loading or building one).
    void SetOwner();
    // The template region of that name, or null.
    CMREGOBJ* FindRegion(const std::string& strName) const;
    // A new instance of a template region with copies of the objects that belong to it.
    std::unique_ptr<CMREGOBJ> NewInstance(const CMREGOBJ& region);
    // Clears regions instances, details and pages.
    void ResetFilling();
    // Number of pages of the filled report (at least 1).
    int PageTotal() const { return m_nPageCount + 1; }
    // Draws page nPage (from 0) with the painter set to 0.1 mm units and the origin at the
    // page's top-left corner; draws nothing unless the report is ready.
    void DrawPage(QPainter& dc, int nPage);

    // Stored.
    std::array<std::int32_t, 5> m_nDesignerWords{};
    LOGFONT m_defaultFont = DefaultLogFont();
    std::string m_strDefaultFont = "Font Arial Velkost 10";
    std::vector<std::shared_ptr<CMDRAWOBJ>> m_objects;
    std::vector<std::shared_ptr<CMREGOBJ>> m_regions;
    std::vector<std::shared_ptr<CMObject>> m_reserved;
    double m_dTopMargin = 50.0;
    double m_dBottomMargin = 50.0;
    double m_dLeftMargin = 50.0;
    double m_dRightMargin = 50.0;
    std::int32_t m_nOrientation = 0;  // 1 landscape
    double m_dPageWidth = 2100.0;
    double m_dPageHeight = 2970.0;
    std::int32_t m_nLayout1 = 100;
    std::int32_t m_nLayout2 = 300;
    std::int32_t m_bShowPictures = 0;

    // Print settings.
    std::int32_t m_nPrintFrom = 1;
    std::int32_t m_nPrintTo = 65000;
    std::int32_t m_bAskPrinter = 1;
    std::int32_t m_nCopies = 1;
    std::int32_t m_bReady = 0;

    // Filling state. The page table holds for page p the index of its first detail at 2p
    // and of its last at 2p + 1 (first > last for a page without details); it always has
    // two entries for every page.
    std::unique_ptr<CMREGOBJ> m_pRH;
    std::unique_ptr<CMREGOBJ> m_pPH;
    std::unique_ptr<CMREGOBJ> m_pPF;
    std::unique_ptr<CMREGOBJ> m_pRF;
    std::vector<std::unique_ptr<CMREGOBJ>> m_details;
    std::vector<int> m_pageTable{0, -1};
    int m_nPageCount = 0;  // index of the last page
    int m_nPosition = 0;   // where the next detail goes; 0: nothing placed on the page yet
    int m_nReportFooterPage = -1;
    int m_nDrawPage = 0;  // the page being drawn
    UserInteraction* m_pUi = nullptr;  // where the value setters report
    // What the value setters could not place, and the numbers they marked, in order.
    std::vector<ReportFieldProblem> m_fieldProblems;
    std::vector<ReportNumberOverflow> m_numberOverflows;
};

// Sane ranges of a template's numbers. A file whose numbers lie outside them is refused when
// it is read, so that filling and drawing never work with absurd sizes.
inline constexpr std::int32_t kMaxTemplateCoordinate = 1000000;  // 100 m in 0.1 mm
inline constexpr double kMaxPageLength = 100000.0;              // 10 m: page sizes and margins
inline constexpr std::int32_t kMaxDecimals = 20;
inline constexpr std::int32_t kMaxFontSize = 10000;  // tenths of a point
inline constexpr std::int32_t kMaxPenWidth = 1000;
inline constexpr std::int32_t kMaxFontWeight = 1000;
inline constexpr std::int32_t kMaxPictureSize = 64 * 1024 * 1024;

// Throws CMArchiveException (kOutOfRange) naming the first field of the template that lies
// outside its sane range.
void CheckTemplateFields(const CMRData& data);

// The bitmap of packed device-independent bitmap bytes; a null image when they are not one.
QImage ImageFromPackedDib(const std::vector<std::uint8_t>& bytes);

// Caption of the report engine's messages.
inline constexpr const char* theReportCaption = "Pozor";

// Shows an engine message: the format with its "%s" replaced by the name, caption "Pozor".
void ShowReportMessage(UserInteraction& ui, const std::string& strFormat, const std::string& strName);
