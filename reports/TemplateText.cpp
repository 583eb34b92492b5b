/*
 * Converts a report template between the in-memory model and an indented JSON text. One field list
 * per object kind serves both directions through FieldMap, which either writes model values into a
 * JSON object or takes them out of it. Reading removes every known key, so anything left over is
 * refused as unknown. Objects are made by class name through FindReportClass, and text objects
 * start from the template's default font. Errors are thrown as TextError and become the error text
 * of TemplateFromText.
 */
#include "TemplateText.h"

#include <set>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "AnsiCodePage.h"
#include "CMRData.h"
#include "CRepdesignerDoc.h"

namespace {

struct TextError {
    // The message already starts with the location, such as "objects[3]: ".
    std::string m_strText;
};

// Reads fields from a JSON object into the model, or writes them from the model, with the
// same list of fields for both directions. Fields absent when reading keep their value.
class FieldMap {
public:
    // bWriting fixes the direction for the whole map. strWhere is the prefix of every error
    // message.
    FieldMap(QJsonObject object, bool bWriting, std::string strWhere)
        : m_object(std::move(object)), m_bWriting(bWriting), m_strWhere(std::move(strWhere))
    {
    }

    const QJsonObject& Object() const { return m_object; }

    void Int(const char* pszKey, std::int32_t& n)
    {
        if (m_bWriting) {
            m_object[pszKey] = n;
        } else if (QJsonValue value = Take(pszKey); !value.isUndefined()) {
            // Only numbers without a fraction that fit in 32 bits are accepted. For 3.5, toInteger
            // gives 0, which differs from 3.5, so it fails; 3e10 fails on the upper bound.
            if (!value.isDouble() || value.toDouble() != double(value.toInteger()) || value.toInteger() < INT32_MIN ||
                value.toInteger() > INT32_MAX)
                Fail(std::string(pszKey) + " must be a 32-bit integer");
            n = static_cast<std::int32_t>(value.toInteger());
        }
    }

    void Byte(const char* pszKey, std::uint8_t& b)
    {
        // Reading goes through Int. An absent key leaves n equal to b, so the byte keeps its value
        // and passes the range check.
        std::int32_t n = b;
        Int(pszKey, n);
        if (n < 0 || n > 255)
            Fail(std::string(pszKey) + " must be a byte");
        b = static_cast<std::uint8_t>(n);
    }

    void Double(const char* pszKey, double& d)
    {
        if (m_bWriting) {
            m_object[pszKey] = d;
        } else if (QJsonValue value = Take(pszKey); !value.isUndefined()) {
            if (!value.isDouble())
                Fail(std::string(pszKey) + " must be a number");
            d = value.toDouble();
        }
    }

    void String(const char* pszKey, std::string& str)
    {
        if (m_bWriting) {
            m_object[pszKey] = QString::fromStdString(str);
        } else if (QJsonValue value = Take(pszKey); !value.isUndefined()) {
            if (!value.isString())
                Fail(std::string(pszKey) + " must be a text");
            // The text is stored in the model as UTF-8.
            str = value.toString().toStdString();
        }
    }

    // A colour as "#RRGGBB", or a number for a value with its top byte set.
    void Color(const char* pszKey, COLORREF& cr)
    {
        if (m_bWriting) {
            // A COLORREF keeps red in its low byte: 0x00332211 is written as "#112233". A value
            // with its top byte set cannot be written that way, so it goes out as a plain number
            // and reads back unchanged.
            if (cr >> 24) {
                m_object[pszKey] = double(cr);
            } else {
                m_object[pszKey] = QString::asprintf("#%02X%02X%02X", cr & 0xFF, (cr >> 8) & 0xFF, (cr >> 16) & 0xFF);
            }
            return;
        }
        QJsonValue value = Take(pszKey);
        if (value.isUndefined())
            return;
        // A number in the 32-bit unsigned range is taken as the raw COLORREF, which matches how
        // such values are written.
        if (value.isDouble() && value.toDouble() >= 0 && value.toDouble() <= 4294967295.0) {
            cr = static_cast<COLORREF>(value.toInteger());
            return;
        }
        QString str = value.toString();
        bool bOk = false;
        // A value that is not a string gives an empty text and fails below. Example: "#112233"
        // gives nRgb 0x112233, which the swap turns into cr 0x332211.
        unsigned nRgb = str.mid(1).toUInt(&bOk, 16);
        if (!str.startsWith('#') || str.size() != 7 || !bOk)
            Fail(std::string(pszKey) + " must be a colour \"#RRGGBB\"");
        cr = ((nRgb >> 16) & 0xFF) | (nRgb & 0xFF00) | ((nRgb & 0xFF) << 16);
    }

    void Rect(const char* pszKey, CMDRAWOBJ& object)
    {
        std::int32_t* fields[] = {&object.m_nLeft, &object.m_nTop, &object.m_nRight, &object.m_nBottom};
        if (m_bWriting) {
            QJsonArray array;
            for (std::int32_t* p : fields)
                array.append(*p);
            m_object[pszKey] = array;
        } else if (QJsonValue value = Take(pszKey); !value.isUndefined()) {
            // A value that is not an array reads as an empty array and fails the size check.
            // Elements go through toInt, which gives 0 for non-integers.
            QJsonArray array = value.toArray();
            if (array.size() != 4)
                Fail(std::string(pszKey) + " must be [left, top, right, bottom]");
            for (int i = 0; i < 4; ++i)
                *fields[i] = array[i].toInt();
        }
    }

    void Font(const char* pszKey, LOGFONT& logFont)
    {
        if (m_bWriting) {
            // The font is written as a nested object, built by a second map over the same field
            // list.
            FieldMap font(QJsonObject(), true, m_strWhere);
            font.FontFields(logFont);
            m_object[pszKey] = font.Object();
        } else if (QJsonValue value = Take(pszKey); !value.isUndefined()) {
            if (!value.isObject())
                Fail(std::string(pszKey) + " must be an object");
            FieldMap font(value.toObject(), false, m_strWhere + " " + pszKey);
            font.FontFields(logFont);
            // Unknown keys inside the font object are refused too, with the prefix "<where>
            // <key>".
            font.CheckAllRead();
        }
    }

    void Bytes(const char* pszKey, std::shared_ptr<const std::vector<std::uint8_t>>& pBytes)
    {
        if (m_bWriting) {
            // A null picture writes no key at all, so reading the text back leaves the object's
            // pointer as it was.
            if (pBytes) {
                QByteArray bytes(reinterpret_cast<const char*>(pBytes->data()), static_cast<qsizetype>(pBytes->size()));
                m_object[pszKey] = QString::fromLatin1(bytes.toBase64());
            }
        } else if (QJsonValue value = Take(pszKey); !value.isUndefined()) {
            // A value that is not a string decodes to empty data, and the pointer is then set to
            // an empty vector.
            QByteArray bytes = QByteArray::fromBase64(value.toString().toLatin1());
            pBytes = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
        }
    }

    void CheckAllRead() const
    {
        // Only the first leftover key is named, in the object's key order.
        if (!m_bWriting && !m_object.isEmpty())
            Fail("unknown field " + m_object.begin().key().toStdString());
    }

    [[noreturn]] void Fail(const std::string& strText) const { throw TextError{m_strWhere + ": " + strText}; }

private:
    // take removes the key, so it can no longer count as unknown; it returns undefined when the
    // key is absent.
    QJsonValue Take(const char* pszKey) { return m_object.take(QLatin1String(pszKey)); }

    void FontFields(LOGFONT& logFont)
    {
        std::string strFace = logFont.FaceName();
        String("face", strFace);
        if (!m_bWriting)
            logFont.SetFaceName(strFace);
        // Bytes after the face name's terminator are kept only when there are any.
        std::string strRaw(logFont.lfFaceName.data(), logFont.lfFaceName.size());
        LOGFONT clean;
        clean.SetFaceName(logFont.FaceName());
        // The arrays differ when the stored face name array holds anything beyond what SetFaceName
        // alone would put there.
        bool bTail = clean.lfFaceName != logFont.lfFaceName;
        // When reading, "faceBytes" is always looked up, after "face", so it wins when both are
        // given. When it is absent, the current array is decoded back onto itself.
        if (!m_bWriting || bTail) {
            std::string strHex = QByteArray::fromStdString(strRaw).toHex().toStdString();
            String("faceBytes", strHex);
            QByteArray raw = QByteArray::fromHex(QByteArray::fromStdString(strHex));
            // Only exactly 32 decoded bytes replace the array; any other length is ignored without
            // an error.
            if (!m_bWriting && raw.size() == 32)
                std::copy(raw.begin(), raw.end(), logFont.lfFaceName.begin());
        }
        Int("height", logFont.lfHeight);
        Int("width", logFont.lfWidth);
        Int("escapement", logFont.lfEscapement);
        Int("orientation", logFont.lfOrientation);
        Int("weight", logFont.lfWeight);
        Byte("italic", logFont.lfItalic);
        Byte("underline", logFont.lfUnderline);
        Byte("strikeOut", logFont.lfStrikeOut);
        Byte("charSet", logFont.lfCharSet);
        Byte("outPrecision", logFont.lfOutPrecision);
        Byte("clipPrecision", logFont.lfClipPrecision);
        Byte("quality", logFont.lfQuality);
        Byte("pitchAndFamily", logFont.lfPitchAndFamily);
    }

    QJsonObject m_object;
    bool m_bWriting;
    std::string m_strWhere;
};

void RegionFields(FieldMap& fields, CMREGOBJ& region)
{
    fields.String("name", region.m_strName);
    fields.Int("top", region.m_nTop);
    fields.Int("bottom", region.m_nBottom);
    fields.Int("wordA", region.m_nWordA);
    // The flag is read through Int, so it must be a 32-bit integer, not a JSON boolean.
    fields.Int("instance", region.m_bInstance);
    fields.Int("wordB", region.m_nWordB);
    fields.String("second", region.m_strSecond);
}

void TextObjectFields(FieldMap& fields, CMTextObject& object)
{
    fields.Int("fontSize", object.m_nFontSize);
    fields.Font("font", object.m_logFont);
    fields.Int("hAlign", object.m_nHAlign);
    fields.Int("vAlign", object.m_nVAlign);
}

void ObjectFields(FieldMap& fields, CMObject& object)
{
    // Regions are handled only by RegionFields. Anything else must be a CMDRAWOBJ, or the
    // reference dynamic_cast throws std::bad_cast.
    if (auto* pRegion = dynamic_cast<CMREGOBJ*>(&object)) {
        RegionFields(fields, *pRegion);
        return;
    }
    auto& drawObject = dynamic_cast<CMDRAWOBJ&>(object);
    fields.String("region", drawObject.m_strRegion);
    fields.String("name", drawObject.m_strName);
    fields.Rect("rect", drawObject);
    fields.String("text", drawObject.m_strText);
    fields.Int("visible", drawObject.m_bVisible);
    fields.Color("color", drawObject.m_crColor);
    // Each object gets the fields of the first matching branch only.
    if (auto* pLine = dynamic_cast<CMLINE*>(&object)) {
        fields.Int("penStyle", pLine->m_nPenStyle);
        fields.Int("penWidth", pLine->m_nPenWidth);
        fields.Int("orientation", pLine->m_nOrientation);
    } else if (auto* pRectangle = dynamic_cast<CMRECTANGLE*>(&object)) {
        fields.Int("penStyle", pRectangle->m_nPenStyle);
        fields.Int("penWidth", pRectangle->m_nPenWidth);
        fields.Int("picture", pRectangle->m_bPicture);
        fields.String("pictureFile", pRectangle->m_strPictureFile);
        // Looked up before Int takes the key out of the object. When reading without
        // "pictureSize", the size becomes the decoded length: 1000 bytes of pictureData give a
        // size of 1000, so the size and the data agree as CheckTemplateFields requires.
        bool bHadSize = fields.Object().contains("pictureSize");
        fields.Int("pictureSize", pRectangle->m_nPictureSize);
        fields.Bytes("pictureData", pRectangle->m_pPicture);
        if (!bHadSize && pRectangle->m_pPicture)  // the size of hand-written picture data is its length
            pRectangle->m_nPictureSize = static_cast<std::int32_t>(pRectangle->m_pPicture->size());
    } else if (auto* pBox = dynamic_cast<CMTEXTBOX*>(&object)) {
        TextObjectFields(fields, *pBox);
        fields.Int("valueType", pBox->m_nValueType);
        fields.Int("special", pBox->m_nSpecial);
        fields.Int("decimals", pBox->m_nDecimals);
        fields.Int("numberStyle", pBox->m_nNumberStyle);
        fields.String("decimalSeparator", pBox->m_strDecimalSeparator);
        fields.Int("dateStyle", pBox->m_nDateStyle);
        fields.String("dateSeparator", pBox->m_strDateSeparator);
        fields.String("caption", pBox->m_strCaption);
        fields.Double("sampleNumber", pBox->m_dSampleNumber);
        fields.String("sampleText", pBox->m_strSampleText);
        fields.Int("sampleDateStatus", pBox->m_nSampleDateStatus);
        fields.Double("sampleDate", pBox->m_dSampleDate);
    } else if (auto* pLabel = dynamic_cast<CMLABEL*>(&object)) {
        TextObjectFields(fields, *pLabel);
        fields.String("caption2", pLabel->m_strCaption2);
    }
}

QJsonObject ObjectToJson(CMObject& object)
{
    FieldMap fields(QJsonObject(), true, {});
    ObjectFields(fields, object);
    QJsonObject json = fields.Object();
    // The class is added after the fields. The reader takes it out before reading the fields, so
    // it is never an unknown field.
    json["class"] = QString::fromLatin1(object.GetRuntimeClass()->m_lpszClassName);
    return json;
}

std::shared_ptr<CMObject> ObjectFromJson(const QJsonValue& value, const LOGFONT& defaultFont, const std::string& strWhere,
                                         const char* pszDefaultClass)
{
    QJsonObject json = value.toObject();
    // A missing class falls back to pszDefaultClass, which lets entries in the regions list omit
    // it.
    std::string strClass = json.take("class").toString(QLatin1String(pszDefaultClass)).toStdString();
    const CMRuntimeClass* pClass = FindReportClass(strClass);
    if (!pClass)
        throw TextError{strWhere + ": unknown class \"" + strClass + "\""};
    std::shared_ptr<CMObject> pObject = pClass->m_pfnCreateObject();
    // The default font is set before the fields are read, so a text object without "font" keeps
    // the template's default font. A font object with only some keys overrides only those keys.
    if (auto* pText = dynamic_cast<CMTextObject*>(pObject.get()))
        pText->m_logFont = defaultFont;
    FieldMap fields(json, false, strWhere);
    ObjectFields(fields, *pObject);
    fields.CheckAllRead();
    return pObject;
}

template <class T>
void ReadList(const QJsonValue& value, std::vector<std::shared_ptr<T>>& list, const LOGFONT& defaultFont, const char* pszKey,
              const char* pszDefaultClass = "")
{
    // The list is cleared first. A missing or non-array value reads as an empty array and leaves
    // the list empty.
    list.clear();
    QJsonArray array = value.toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        std::string strWhere = std::string(pszKey) + "[" + std::to_string(i) + "]";
        // The cast refuses an object of the wrong kind for its list, for example a line placed in
        // "regions".
        auto pMember = std::dynamic_pointer_cast<T>(ObjectFromJson(array[i], defaultFont, strWhere, pszDefaultClass));
        if (!pMember)
            throw TextError{strWhere + ": this class does not belong in " + pszKey};
        list.push_back(std::move(pMember));
    }
}

template <class T>
QJsonArray WriteList(const std::vector<std::shared_ptr<T>>& list)
{
    QJsonArray array;
    for (const auto& pObject : list)
        array.append(ObjectToJson(*pObject));
    return array;
}

void TemplateFields(FieldMap& fields, CMRData& data)
{
    fields.Double("pageWidth", data.m_dPageWidth);
    fields.Double("pageHeight", data.m_dPageHeight);
    fields.Int("orientation", data.m_nOrientation);
    fields.Int("showPictures", data.m_bShowPictures);
    fields.Font("defaultFont", data.m_defaultFont);
    fields.String("defaultFontText", data.m_strDefaultFont);
}

}  // namespace

bool TemplateFromText(const std::string& strText, CRepdesignerDoc& doc, std::string& strError)
{
    QJsonParseError parseError;
    QJsonDocument json = QJsonDocument::fromJson(QByteArray::fromStdString(strText), &parseError);
    if (!json.isObject()) {
        strError = "not a JSON object: " + parseError.errorString().toStdString() + " at offset " +
                   std::to_string(parseError.offset);
        return false;
    }
    CMRData& data = doc.m_data;
    try {
        // The separately handled keys are taken out first, so the remaining object holds only the
        // TemplateFields keys, which CheckAllRead then verifies.
        QJsonObject object = json.object();
        QJsonValue margins = object.take("margins");
        QJsonValue words = object.take("designerWords");
        QJsonValue layout = object.take("layout");
        QJsonValue regions = object.take("regions");
        QJsonValue objects = object.take("objects");
        QJsonValue reserved = object.take("reserved");
        FieldMap fields(object, false, "template");
        // The template fields are read before the lists, so m_defaultFont already has its final
        // value when ReadList copies it into each text object.
        TemplateFields(fields, data);
        fields.CheckAllRead();
        if (!margins.isUndefined()) {
            // A margins value that is not an object reads as empty and leaves all four margins
            // unchanged.
            FieldMap marginFields(margins.toObject(), false, "margins");
            marginFields.Double("top", data.m_dTopMargin);
            marginFields.Double("bottom", data.m_dBottomMargin);
            marginFields.Double("left", data.m_dLeftMargin);
            marginFields.Double("right", data.m_dRightMargin);
            marginFields.CheckAllRead();
        }
        if (!words.isUndefined()) {
            QJsonArray array = words.toArray();
            if (array.size() != 5)
                throw TextError{"designerWords must hold five numbers"};
            for (int i = 0; i < 5; ++i)
                data.m_nDesignerWords[i] = array[i].toInt();
        }
        if (!layout.isUndefined()) {
            QJsonArray array = layout.toArray();
            if (array.size() != 2)
                throw TextError{"layout must hold two numbers"};
            data.m_nLayout1 = array[0].toInt();
            data.m_nLayout2 = array[1].toInt();
        }
        ReadList(regions, data.m_regions, data.m_defaultFont, "regions", CMREGOBJ::classCMREGOBJ.m_lpszClassName);
        ReadList(objects, data.m_objects, data.m_defaultFont, "objects");
        ReadList(reserved, data.m_reserved, data.m_defaultFont, "reserved");
    } catch (const TextError& e) {
        strError = e.m_strText;
        return false;
    }
    // SetOwner is called only after every list has been read successfully.
    data.SetOwner();
    return true;
}

std::string TemplateToText(const CRepdesignerDoc& doc)
{
    auto& data = const_cast<CMRData&>(doc.m_data);  // the field map reads only when writing
    FieldMap fields(QJsonObject(), true, {});
    TemplateFields(fields, data);
    QJsonObject object = fields.Object();
    // The margins are written as a nested object that mirrors what the reader expects.
    object["margins"] = QJsonObject{{"top", data.m_dTopMargin},
                                    {"bottom", data.m_dBottomMargin},
                                    {"left", data.m_dLeftMargin},
                                    {"right", data.m_dRightMargin}};
    QJsonArray words;
    for (std::int32_t n : data.m_nDesignerWords)
        words.append(n);
    object["designerWords"] = words;
    // The layout is written as a two-element array, which matches the reader's size check.
    object["layout"] = QJsonArray{data.m_nLayout1, data.m_nLayout2};
    object["regions"] = WriteList(data.m_regions);
    object["objects"] = WriteList(data.m_objects);
    object["reserved"] = WriteList(data.m_reserved);
    // QJsonObject keeps its keys sorted, so the text lists the keys alphabetically, not in the
    // order they were set here.
    return QJsonDocument(object).toJson(QJsonDocument::Indented).toStdString();
}
