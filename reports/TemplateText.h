#pragma once

#include <string>

class CRepdesignerDoc;

// The readable text form of a report template: a JSON object with the page geometry, the
// regions and the drawing objects, field by field. Reading fills fields left out with the
// defaults of a new template (objects take the template's default font); writing names
// every field, so that a template written as text and built again gives the same file.
//
// {"pageWidth": 2100, "pageHeight": 2970, "orientation": 0, "showPictures": 0,
//  "margins": {"top": 50, "bottom": 50, "left": 50, "right": 50},
//  "defaultFont": {"face": "Arial", "height": 100, "weight": 400, ...}, "defaultFontText": "...",
//  "designerWords": [0, 0, 0, 0, 0], "layout": [100, 300],
//  "regions": [{"name": "RH", "top": 0, "bottom": 200, ...}],   (class CMREGOBJ unless named)
//  "objects": [{"class": "CMLABEL", "region": "RH", "rect": [0, 0, 1000, 80], "text": "Title", ...}]}

// Builds the template of the text into doc; false with the reason in strError.
bool TemplateFromText(const std::string& strText, CRepdesignerDoc& doc, std::string& strError);
// The text form of the template held by doc.
std::string TemplateToText(const CRepdesignerDoc& doc);
