#!/usr/bin/env python3
"""Builds the NFR workbook template ExcelDir/NFRsheets.xlsx.

The template is the workbook a new NFR workbook starts from: a cover sheet and the reporting
tables laid out as the NFR reporting tables of the Convention on Long-range Transboundary Air
Pollution. The program writes numbers into the blocks that the NFR_Excel mapping names and
leaves every other cell alone; the totals are formulas over those blocks.

Usage: make_nfr_template.py OUTPUT.xlsx     writes the template (byte for byte reproducible)
       make_nfr_template.py --layout        prints where each table's numbers go
"""

import datetime
import io
import sys
import zipfile

from openpyxl import Workbook
from openpyxl.styles import Alignment, Border, Font, PatternFill, Side
from openpyxl.utils import get_column_letter
from openpyxl.worksheet.hyperlink import Hyperlink
from openpyxl.worksheet.properties import PageSetupProperties

TITLE_ROW = 1
SUBTITLE_ROW = 2
HEADER_ROW = 4
UNIT_ROW = 5
FIRST_DATA_ROW = 6
FIRST_VALUE_COLUMN = 3  # column C; A holds the code, B the name

# NFR source categories of the national emission tables, in reporting order: code as printed,
# long name. One row for every category without sub-categories of the NFR tables 1A and 1B of
# the program (the categories that the conversion of SNAP activities fills), sectors 1 to 7:
# the rows whose sum is the national total.
NFR_CATEGORIES = [
    ("1 A 1 a", "Public electricity and heat production"),
    ("1 A 1 b", "Petroleum refining"),
    ("1 A 1 c", "Manufacture of solid fuels and other energy industries"),
    ("1 A 2 a", "Manufacturing industries and construction: Iron and steel"),
    ("1 A 2 b", "Manufacturing industries and construction: Non-ferrous metals"),
    ("1 A 2 c", "Manufacturing industries and construction: Chemicals"),
    ("1 A 2 d", "Manufacturing industries and construction: Pulp, paper and print"),
    ("1 A 2 e", "Manufacturing industries and construction: Food processing, beverages and tobacco"),
    ("1 A 2 f", "Manufacturing industries and construction: Other"),
    ("1 A 3 a ii (i)", "Civil aviation (domestic, LTO)"),
    ("1 A 3 a i (i)", "Civil aviation (international, LTO)"),
    ("1 A 3 b i", "Road transport: Passenger cars"),
    ("1 A 3 b ii", "Road transport: Light duty vehicles"),
    ("1 A 3 b iii", "Road transport: Heavy duty vehicles"),
    ("1 A 3 b iv", "Road transport: Mopeds and motorcycles"),
    ("1 A 3 b v", "Road transport: Gasoline evaporation"),
    ("1 A 3 b vi", "Road transport: Automobile tyre and brake wear"),
    ("1 A 3 b vii", "Road transport: Automobile road abrasion"),
    ("1 A 3 c", "Railways"),
    ("1 A 3 d ii", "National navigation"),
    ("1 A 3 e i", "Pipeline compressors"),
    ("1 A 3 e ii", "Other mobile sources and machinery"),
    ("1 A 4 a", "Commercial / institutional"),
    ("1 A 4 b i", "Residential: Stationary plants"),
    ("1 A 4 b ii", "Residential: Household and gardening (mobile)"),
    ("1 A 4 c i", "Agriculture / Forestry / Fishing: Stationary"),
    ("1 A 4 c ii", "Agriculture / Forestry / Fishing: Off-road vehicles and other machinery"),
    ("1 A 4 c iii", "Agriculture / Forestry / Fishing: National fishing"),
    ("1 A 5 a", "Other, stationary (including military)"),
    ("1 A 5 b", "Other, mobile (including military)"),
    ("1 B 1 a", "Fugitive emissions from solid fuels: Coal mining and handling"),
    ("1 B 1 b", "Fugitive emissions from solid fuels: Solid fuel transformation"),
    ("1 B 1 c", "Other fugitive emissions from solid fuels"),
    ("1 B 2 a i", "Fugitive emissions oil: Exploration, production, transport"),
    ("1 B 2 a iv", "Fugitive emissions oil: Refining / storage"),
    ("1 B 2 a v", "Distribution of oil products"),
    ("1 B 2 a vi", "Fugitive emissions oil: Other"),
    ("1 B 2 b", "Fugitive emissions from natural gas"),
    ("1 B 2 c", "Venting and flaring"),
    ("2 A 1", "Cement production"),
    ("2 A 2", "Lime production"),
    ("2 A 3", "Limestone and dolomite use"),
    ("2 A 4", "Soda ash production and use"),
    ("2 A 5", "Asphalt roofing"),
    ("2 A 6", "Road paving with asphalt"),
    ("2 A 7", "Other mineral products, including non-fuel mining and construction"),
    ("2 B 1", "Ammonia production"),
    ("2 B 2", "Nitric acid production"),
    ("2 B 3", "Adipic acid production"),
    ("2 B 4", "Carbide production"),
    ("2 B 5", "Other chemical industry"),
    ("2 C", "Metal production"),
    ("2 D 1", "Pulp and paper"),
    ("2 D 2", "Food and drink"),
    ("2 E", "Production of POPs"),
    ("2 F", "Consumption of POPs and heavy metals"),
    ("2 G", "Other production, consumption, storage, transportation or handling of bulk products"),
    ("3 A", "Paint application"),
    ("3 B", "Degreasing and dry cleaning"),
    ("3 C", "Chemical products, manufacture and processing"),
    ("3 D", "Other product use, including products containing heavy metals and POPs"),
    ("4 A", "Enteric fermentation"),
    ("4 B 1 a", "Manure management: Cattle dairy"),
    ("4 B 1 b", "Manure management: Cattle non-dairy"),
    ("4 B 2", "Manure management: Buffalo"),
    ("4 B 3", "Manure management: Sheep"),
    ("4 B 4", "Manure management: Goats"),
    ("4 B 5", "Manure management: Camels and llamas"),
    ("4 B 6", "Manure management: Horses"),
    ("4 B 7", "Manure management: Mules and asses"),
    ("4 B 8", "Manure management: Swine"),
    ("4 B 9", "Manure management: Poultry"),
    ("4 B 13", "Manure management: Other"),
    ("4 C", "Rice cultivation"),
    ("4 D 1", "Agricultural soils: Direct soil emission"),
    ("4 F", "Field burning of agricultural wastes"),
    ("4 G", "Agriculture other"),
    ("5 B", "Forest and grassland conversion"),
    ("5 E", "Other land-use change and forestry"),
    ("6 A", "Solid waste disposal on land"),
    ("6 B", "Waste-water handling"),
    ("6 C", "Waste incineration"),
    ("6 D", "Other waste"),
    ("7", "Other sources"),
]

# Memo items of the NFR tables, not included in the national total: shown below it.
NFR_MEMO_ITEMS = [
    ("1 A 3 a i (ii)", "International aviation (cruise)"),
    ("1 A 3 d i", "International maritime navigation"),
    ("1 A 3 a ii (ii)", "Civil aviation (domestic, cruise)"),
    ("11 A", "Natural sources: Volcanoes"),
    ("11 B", "Natural sources: Forest fires"),
    ("11 C", "Natural sources: Other natural emissions"),
]

# Rows of the energy consumption table: stationary combustion (NFR_EC_T rows of table 2B).
ENERGY_ROWS = [
    ("1 A 1 a", "Public electricity and heat production"),
    ("1 A 1 b", "Petroleum refining"),
    ("1 A 1 c", "Manufacture of solid fuels and other energy industries"),
    ("1 A 2 a", "Manufacturing industries and construction: Iron and steel"),
    ("1 A 2 b", "Manufacturing industries and construction: Non-ferrous metals"),
    ("1 A 2 c", "Manufacturing industries and construction: Chemicals"),
    ("1 A 2 d", "Manufacturing industries and construction: Pulp, paper and print"),
    ("1 A 2 e", "Manufacturing industries and construction: Food processing, beverages and tobacco"),
    ("1 A 2 f", "Manufacturing industries and construction: Other"),
    ("1 A 3 e i", "Pipeline compressors"),
    ("1 A 4 a", "Commercial / institutional"),
    ("1 A 4 b i", "Residential: Stationary plants"),
    ("1 A 4 c i", "Agriculture / Forestry / Fishing: Stationary"),
    ("1 A 5 a", "Other, stationary (including military)"),
]

# Rows of the energy consumption table: transport and other mobile sources (NFR_EC_T rows of
# table 2D), and its memo items.
TRANSPORT_ROWS = [
    ("1 A 3 a ii (i)", "Civil aviation (domestic, LTO)"),
    ("1 A 3 a i (i)", "Civil aviation (international, LTO)"),
    ("1 A 3 b i", "Road transport: Passenger cars"),
    ("1 A 3 b ii", "Road transport: Light duty vehicles"),
    ("1 A 3 b iii", "Road transport: Heavy duty vehicles"),
    ("1 A 3 b iv", "Road transport: Mopeds and motorcycles"),
    ("1 A 3 c", "Railways"),
    ("1 A 3 d ii", "National navigation"),
    ("1 A 3 e ii", "Other mobile sources and machinery"),
    ("1 A 4 b ii", "Residential: Household and gardening (mobile)"),
    ("1 A 4 c ii", "Agriculture / Forestry / Fishing: Off-road vehicles and other machinery"),
    ("1 A 4 c iii", "Agriculture / Forestry / Fishing: National fishing"),
    ("1 A 5 b", "Other, mobile (including military)"),
]
TRANSPORT_MEMO_ITEMS = NFR_MEMO_ITEMS[:3]

# A column: header text, unit, number format; a column with "sum_of" is a formula column
# adding the named columns of the same row.
EMISSION_FORMAT = "0.000"
FUEL_FORMAT = "#,##0.0"


def column(header, unit, number_format=EMISSION_FORMAT, sum_of=None):
    return {"header": header, "unit": unit, "format": number_format, "sum_of": sum_of}


def fuel_columns(fuels):
    """Fuel columns in TJ and a last column with their sum."""
    return [column(fuel, "TJ", FUEL_FORMAT) for fuel in fuels] + \
        [column("Total", "TJ", FUEL_FORMAT, sum_of="all")]


SHEETS = [
    {
        "table": "1A",
        "name": "Table IV 1A",
        "title": "Table IV 1A: National sector emissions: Main pollutants and particulate matter",
        "rows": NFR_CATEGORIES,
        "total": "National total",
        "memo": NFR_MEMO_ITEMS,
        "columns": [
            column("NOx (as NO2)", "Gg"),
            column("NMVOC", "Gg"),
            column("SOx (as SO2)", "Gg"),
            column("NH3", "Gg"),
            column("PM2.5", "Gg"),
            column("PM10", "Gg"),
            column("TSP", "Gg"),
            column("CO", "Gg"),
        ],
    },
    {
        "table": "1B",
        "name": "Table IV 1B",
        "title": "Table IV 1B: National sector emissions: Heavy metals and persistent organic pollutants",
        "rows": NFR_CATEGORIES,
        "total": "National total",
        "memo": NFR_MEMO_ITEMS,
        "columns": [
            column("Pb", "Mg"),
            column("Cd", "Mg"),
            column("Hg", "Mg"),
            column("As", "Mg"),
            column("Cr", "Mg"),
            column("Cu", "Mg"),
            column("Ni", "Mg"),
            column("Se", "Mg"),
            column("Zn", "Mg"),
            column("PCDD/PCDF", "g I-TEQ"),
            column("Benzo(a)pyrene", "Mg"),
            column("Benzo(b)fluoranthene", "Mg"),
            column("Benzo(k)fluoranthene", "Mg"),
            column("Indeno(1,2,3-cd)pyrene", "Mg"),
            column("Total 1-4", "Mg", sum_of=["Benzo(a)pyrene", "Benzo(b)fluoranthene",
                                             "Benzo(k)fluoranthene", "Indeno(1,2,3-cd)pyrene"]),
            column("HCB", "kg"),
            column("PCBs", "kg"),
            column("PAHs", "Mg"),
        ] + [column(pop, "kg") for pop in ["Aldrin", "Chlordane", "Chlordecone", "Dieldrin", "Endrin", "Heptachlor",
                                           "Hexabromobiphenyl", "Mirex", "Toxaphene", "HCH", "DDT", "SCCP", "PCP"]],
    },
    {
        "table": "2B",
        "name": "Table IV 2B",
        "title": "Table IV 2B: Energy consumption: Stationary combustion",
        "rows": ENERGY_ROWS,
        "total": "Total stationary combustion",
        "memo": [],
        "columns": fuel_columns(["Hard coal", "Brown coal", "Coke", "Other solid fuels",
                                 "Residual fuel oil", "Gas oil / diesel oil", "Other liquid fuels",
                                 "Natural gas", "LPG", "Derived gases", "Biomass", "Waste"]),
    },
    {
        "table": "2D",
        "name": "Table IV 2D",
        "title": "Table IV 2D: Energy consumption: Transport and other mobile sources",
        "rows": TRANSPORT_ROWS,
        "total": "Total transport and other mobile sources",
        "memo": TRANSPORT_MEMO_ITEMS,
        "columns": fuel_columns(["Gasoline", "Diesel oil / gas oil", "LPG", "Jet kerosene", "Aviation gasoline",
                                 "Natural gas", "Residual fuel oil", "Biofuels", "Other liquid fuels"]),
    },
]

# The cover's fields: a label in column A, the value in column B. The program fills the first
# four (from the inventory, and the date and program version of the fill) wherever it finds
# their labels in column A; the contact is left to the user.
COVER_FIELDS = ["Country:", "Inventory year:", "Filled on:", "Program version:", "Contact:"]
COVER_FIRST_FIELD_ROW = 4
MEMO_TITLE = "Memo items (not included in the national total)"
SUBTITLE = "Submission under the Convention on Long-range Transboundary Air Pollution"

THIN = Side(style="thin", color="808080")
BOX = Border(left=THIN, right=THIN, top=THIN, bottom=THIN)
TOTAL_BORDER = Border(left=THIN, right=THIN, top=Side(style="double", color="000000"), bottom=THIN)
HEADER_FILL = PatternFill("solid", fgColor="D9D9D9")
TOTAL_FILL = PatternFill("solid", fgColor="FFF2CC")
FORMULA_FILL = PatternFill("solid", fgColor="F2F2F2")


def total_row(sheet):
    return FIRST_DATA_ROW + len(sheet["rows"])


def column_letter_of(sheet, header):
    for index, col in enumerate(sheet["columns"]):
        if col["header"] == header:
            return get_column_letter(FIRST_VALUE_COLUMN + index)
    raise KeyError(header)


def row_formula(sheet, col, row):
    if col["sum_of"] == "all":
        first = get_column_letter(FIRST_VALUE_COLUMN)
        last = get_column_letter(FIRST_VALUE_COLUMN + len(sheet["columns"]) - 2)
        return "=SUM(%s%d:%s%d)" % (first, row, last, row)
    return "=SUM(%s)" % ",".join("%s%d" % (column_letter_of(sheet, h), row) for h in col["sum_of"])


def memo_title_row(sheet):
    return total_row(sheet) + 2


def write_rows(ws, sheet, rows, first_row):
    """Category rows from first_row: code, name, and a bordered cell (or row formula) per column."""
    for row_index, (code, name) in enumerate(rows):
        row = first_row + row_index
        ws.cell(row, 1, code).border = BOX
        ws.cell(row, 2, name).border = BOX
        ws.cell(row, 1).font = Font(bold=True)
        for col_index, col in enumerate(sheet["columns"]):
            cell = ws.cell(row, FIRST_VALUE_COLUMN + col_index)
            cell.border = BOX
            cell.number_format = col["format"]
            if col["sum_of"]:
                cell.value = row_formula(sheet, col, row)
                cell.fill = FORMULA_FILL


def write_table(ws, sheet):
    last_column = FIRST_VALUE_COLUMN + len(sheet["columns"]) - 1
    ws.cell(TITLE_ROW, 1, sheet["title"]).font = Font(bold=True, size=14)
    ws.cell(SUBTITLE_ROW, 1, SUBTITLE).font = Font(italic=True, size=10)

    for col_index, (header, unit) in enumerate([("NFR code", None), ("Longname", None)] +
                                               [(c["header"], c["unit"]) for c in sheet["columns"]], start=1):
        cell = ws.cell(HEADER_ROW, col_index, header)
        unit_cell = ws.cell(UNIT_ROW, col_index, unit)
        for c in (cell, unit_cell):
            c.font = Font(bold=True)
            c.fill = HEADER_FILL
            c.border = BOX
            c.alignment = Alignment(horizontal="center", vertical="center", wrap_text=True)

    write_rows(ws, sheet, sheet["rows"], FIRST_DATA_ROW)

    row = total_row(sheet)
    ws.cell(row, 1).border = TOTAL_BORDER
    ws.cell(row, 2, sheet["total"]).border = TOTAL_BORDER
    for col_index in range(1, last_column + 1):
        cell = ws.cell(row, col_index)
        cell.font = Font(bold=True)
        cell.fill = TOTAL_FILL
        cell.border = TOTAL_BORDER
        if col_index >= FIRST_VALUE_COLUMN:
            letter = get_column_letter(col_index)
            cell.value = "=SUM(%s%d:%s%d)" % (letter, FIRST_DATA_ROW, letter, row - 1)
            cell.number_format = sheet["columns"][col_index - FIRST_VALUE_COLUMN]["format"]

    if sheet["memo"]:
        ws.cell(memo_title_row(sheet), 1, MEMO_TITLE).font = Font(bold=True)
        write_rows(ws, sheet, sheet["memo"], memo_title_row(sheet) + 1)

    ws.column_dimensions["A"].width = 16
    ws.column_dimensions["B"].width = 62
    for col_index in range(FIRST_VALUE_COLUMN, last_column + 1):
        ws.column_dimensions[get_column_letter(col_index)].width = 13
    ws.row_dimensions[HEADER_ROW].height = 30
    ws.freeze_panes = ws.cell(FIRST_DATA_ROW, FIRST_VALUE_COLUMN)
    ws.page_setup.orientation = "landscape"
    ws.page_setup.fitToWidth = 1
    ws.page_setup.fitToHeight = 0
    ws.sheet_properties.pageSetUpPr = PageSetupProperties(fitToPage=True)
    ws.print_title_rows = "%d:%d" % (HEADER_ROW, UNIT_ROW)


def write_cover(ws):
    ws["A1"] = "NFR reporting tables"
    ws["A1"].font = Font(bold=True, size=16)
    ws["A2"] = SUBTITLE
    ws["A2"].font = Font(italic=True)
    for row, label in enumerate(COVER_FIELDS, start=COVER_FIRST_FIELD_ROW):
        ws.cell(row, 1, label).font = Font(bold=True)
        ws.cell(row, 2).border = Border(bottom=THIN)
    tables_row = COVER_FIRST_FIELD_ROW + len(COVER_FIELDS) + 1
    ws.cell(tables_row, 1, "Tables").font = Font(bold=True, size=12)
    for row, sheet in enumerate(SHEETS, start=tables_row + 1):
        link = ws.cell(row, 1, sheet["name"])
        link.hyperlink = Hyperlink(ref=link.coordinate, location="'%s'!A1" % sheet["name"])
        link.font = Font(color="0563C1", underline="single")
        ws.cell(row, 2, sheet["title"].split(": ", 1)[1])
    ws.column_dimensions["A"].width = 18
    ws.column_dimensions["B"].width = 80


def build_workbook():
    wb = Workbook()
    cover = wb.active
    cover.title = "Cover"
    write_cover(cover)
    for sheet in SHEETS:
        write_table(wb.create_sheet(sheet["name"]), sheet)
    fixed = datetime.datetime(2024, 1, 1)
    wb.properties.creator = "Kestrova"
    wb.properties.title = "NFR reporting tables"
    wb.properties.created = fixed
    wb.properties.modified = fixed
    return wb


def reproducible_bytes(wb):
    """The workbook as openpyxl writes it, with the zip entries' times fixed."""
    raw = io.BytesIO()
    wb.save(raw)
    out = io.BytesIO()
    with zipfile.ZipFile(io.BytesIO(raw.getvalue())) as source, \
            zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as target:
        for info in source.infolist():
            entry = zipfile.ZipInfo(info.filename, date_time=(2024, 1, 1, 0, 0, 0))
            entry.compress_type = zipfile.ZIP_DEFLATED
            entry.external_attr = 0o644 << 16
            target.writestr(entry, source.read(info.filename))
    return out.getvalue()


def print_layout():
    print("### Cover")
    print()
    print("| row | label (column A) | value (column B) |")
    print("|---|---|---|")
    for row, label in enumerate(COVER_FIELDS, start=COVER_FIRST_FIELD_ROW):
        print("| %d | %s | %s |" % (row, label, "entered by the user" if label == "Contact:" else "written by the fill"))
    print()
    listed = {}
    for sheet in SHEETS:
        print("### %s: worksheet \"%s\"" % (sheet["table"], sheet["name"]))
        print()
        print("Rows %d-%d: one per category; row %d: \"%s\" (SUM formulas)." %
              (FIRST_DATA_ROW, total_row(sheet) - 1, total_row(sheet), sheet["total"]))
        if sheet["memo"]:
            first = memo_title_row(sheet) + 1
            print("Row %d: \"%s\"; rows %d-%d: one per memo item." %
                  (memo_title_row(sheet), MEMO_TITLE, first, first + len(sheet["memo"]) - 1))
        print()
        print("| column | header | unit | content |")
        print("|---|---|---|---|")
        for index, col in enumerate(sheet["columns"]):
            content = "formula " + row_formula(sheet, col, FIRST_DATA_ROW).replace(
                str(FIRST_DATA_ROW), "n") if col["sum_of"] else "number"
            print("| %s (%d) | %s | %s | %s |" % (get_column_letter(FIRST_VALUE_COLUMN + index),
                                                  FIRST_VALUE_COLUMN + index, col["header"], col["unit"], content))
        print()
        if id(sheet["rows"]) in listed:
            print("Rows: the same as on worksheet \"%s\"." % listed[id(sheet["rows"])])
        else:
            listed[id(sheet["rows"])] = sheet["name"]
            print("| row | code | name |")
            print("|---|---|---|")
            for index, (code, name) in enumerate(sheet["rows"]):
                print("| %d | %s | %s |" % (FIRST_DATA_ROW + index, code, name))
            for index, (code, name) in enumerate(sheet["memo"]):
                print("| %d | %s | %s (memo) |" % (memo_title_row(sheet) + 1 + index, code, name))
        print()


def main(argv):
    if len(argv) == 2 and argv[1] == "--layout":
        print_layout()
        return 0
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    data = reproducible_bytes(build_workbook())
    with open(argv[1], "wb") as output:
        output.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
