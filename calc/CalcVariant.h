#pragma once

// The four calculation forms run the same calculation with these differences.
enum class CalcVariant {
    Crf,   // CFMPCALCN: UNFCCC sector tables
    Fuel,  // CFMPCALCF: UNFCCC fuel tables
    Nfr,   // CFMPCALC1: NFR tables
    Xml,   // CFMPCALCX: NFR results saved as an inventory XML file
    Plant, // CFMPLCP, CFMPIPPC, CFMPNACE: the plant reports' own point-source pass
};

// Coll_pol.param of the pollutants the form reports.
inline int CollPolParam(CalcVariant variant)
{
    switch (variant) {
    case CalcVariant::Crf: return 1;
    case CalcVariant::Fuel: return 2;
    default: return 3;
    }
}

// The NFR forms: SNAP names, fuel in the activity list, NFR roll-up, always-shown cells.
inline bool IsNfrVariant(CalcVariant variant)
{
    return variant == CalcVariant::Nfr || variant == CalcVariant::Xml;
}

// The UNFCCC forms count only the contributing share of SNAP 09 CO2 and read pol_Ceq.
inline bool SplitsCo2(CalcVariant variant)
{
    return variant == CalcVariant::Crf || variant == CalcVariant::Fuel;
}

inline bool HasActivityList(CalcVariant variant)
{
    return variant != CalcVariant::Fuel && variant != CalcVariant::Plant;
}
