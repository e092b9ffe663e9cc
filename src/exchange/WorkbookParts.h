/*
 * Holds the XML of a small workbook package as string constants that depend on one another by
 * path, id and position. The package relations lead to the workbook, the workbook's sheet id leads
 * through the workbook's own relations to the sheet, and the style numbers of cells and columns
 * count the cell formats in the styles part. A change to a path, an id or the order of the formats
 * in one string needs the matching change in the others. The sheet comes as a head and a tail,
 * with the rows to go between them.
 */
#pragma once

// The fixed parts of the workbook XlsxWriter writes, and the sheet's head and tail: a
// workbook of one sheet, "Entries", with the styles its cells name.
namespace WorkbookParts {

// Styles by their place in the styles part below: the header, a text, a wrapped text.
inline constexpr char HeadingStyle = '1';
// A digit as a character, ready to be put into a cell's style attribute. The columns in SheetHead
// name the same format as style 2, so cells typed in later match the written ones.
inline constexpr char TextStyle = '2';
// The place counts the entries of cellXfs from 0. A format inserted before the last one would
// shift this number; a new one belongs at the end, with the count attribute raised.
inline constexpr char WrappedStyle = '3';

// Gives each part of the package its type. The two defaults go by file extension, and an override
// for a part's full path takes precedence over them, so the five paths here must match the names
// under which the parts are stored. A further part with a type of its own needs an override as
// well.
inline constexpr char ContentTypes[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/docProps/app.xml" ContentType="application/vnd.openxmlformats-officedocument.extended-properties+xml"/>)"
    R"(<Override PartName="/docProps/core.xml" ContentType="application/vnd.openxmlformats-package.core-properties+xml"/>)"
    R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
    R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
    R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
    R"(</Types>)";

// The entry point of the package: a reader starts here to find the workbook. The targets are
// relative to the package root. Ids count only within their own relations part, so rId1 here does
// not clash with rId1 in WorkbookRelations.
inline constexpr char PackageRelations[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/>)"
    R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties" Target="docProps/app.xml"/>)"
    R"(</Relationships>)";

inline constexpr char AppProperties[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties">)"
    R"(<Application>Numira</Application></Properties>)";

// %1: when the workbook was made.
inline constexpr char CoreProperties[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" )"
    R"(xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" )"
    R"(xmlns:dcmitype="http://purl.org/dc/dcmitype/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">)"
    R"(<dcterms:created xsi:type="dcterms:W3CDTF">%1</dcterms:created>)"
    R"(<dcterms:modified xsi:type="dcterms:W3CDTF">%1</dcterms:modified></cp:coreProperties>)";

// The sheet's r:id is resolved through WorkbookRelations, where rId1 is the worksheet; sheetId is
// a separate number within the workbook and leads to no part.
inline constexpr char Workbook[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<bookViews><workbookView xWindow="240" yWindow="15" windowWidth="16095" windowHeight="9660"/></bookViews>)"
    R"(<sheets><sheet name="Entries" sheetId="1" r:id="rId1"/></sheets></workbook>)";

// Targets here are relative to the folder of the workbook part, so the sheet's resolves to
// xl/worksheets/sheet1.xml, the path given in ContentTypes. No shared strings part is related, so
// cells have to carry their text themselves instead of an index into such a table.
inline constexpr char WorkbookRelations[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(</Relationships>)";

// "@" (164) is the text format: what is typed into the sheet later stays text as well.
// Cell formats: 0 the default, 1 the header (bold), 2 text, 3 text wrapped at the top.
inline constexpr char Styles[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<numFmts count="1"><numFmt numFmtId="164" formatCode="@"/></numFmts>)"
    R"(<fonts count="2"><font><sz val="11"/><name val="Calibri"/><family val="2"/></font>)"
    R"(<font><b/><sz val="11"/><name val="Calibri"/><family val="2"/></font></fonts>)"
    R"(<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>)"
    R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
    R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
    R"(<cellXfs count="4"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)"
    R"(<xf numFmtId="164" fontId="1" fillId="0" borderId="0" xfId="0" applyNumberFormat="1" applyFont="1"/>)"
    R"(<xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>)"
    R"(<xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1" applyAlignment="1">)"
    R"(<alignment vertical="top" wrapText="1"/></xf></cellXfs>)"
    R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
    R"(</styleSheet>)";

// Frozen below the header; the columns wide enough for the usual name, serial and so on
// (a spreadsheet widens on demand), in the text format.
inline constexpr char SheetHead[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<sheetViews><sheetView tabSelected="1" workbookViewId="0">)"
    R"(<pane ySplit="1" topLeftCell="A2" activePane="bottomLeft" state="frozen"/>)"
    R"(<selection pane="bottomLeft"/></sheetView></sheetViews>)"
    R"(<sheetFormatPr defaultRowHeight="15"/><cols>)"
    R"(<col min="1" max="1" width="32.7109375" style="2" customWidth="1"/>)"
    R"(<col min="2" max="2" width="40.7109375" style="2" customWidth="1"/>)"
    R"(<col min="3" max="3" width="24.7109375" style="2" customWidth="1"/>)"
    R"(<col min="4" max="4" width="16.7109375" style="2" customWidth="1"/>)"
    R"(<col min="5" max="5" width="12.7109375" style="2" customWidth="1"/>)"
    R"(<col min="6" max="6" width="40.7109375" style="2" customWidth="1"/>)"
    R"(</cols><sheetData>)";

// Closes the sheetData and worksheet elements that SheetHead leaves open, so it must follow the
// last row, even when there are no rows. The page margins stand after the rows because the format
// prescribes the order of a worksheet's children.
inline constexpr char SheetTail[] =
    R"(</sheetData><pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/></worksheet>)";

} // namespace WorkbookParts
