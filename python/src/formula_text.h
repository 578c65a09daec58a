// Formulas as chemists write them, for qel.Formula: "C17H24ClNO3", "Ca(OH)2", "[Cu(NH3)4]SO4",
// "CuSO4.5H2O", "[13C]H4", "D2O", "NH4+".
//
// TODO(formula parser): a stand-in until formula.h offers ParseFormula and MonoisotopicMass;
// then ParseStandardFormula and FormulaExactMass call those and this file goes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <qel/formula.h>

namespace qel::python {

struct FormulaTextError {
    std::size_t Position = 0;  // 0-based index into the text
    std::string Message;
};

// Reads the whole text into Formula (entries of one element and mass number merged; counts
// above 255 spread over several entries) and its trailing charge. False with Error filled
// when the text is not a formula or does not fit the record.
bool ParseStandardFormula(std::string_view Text, TFormulaRec& Formula, std::int32_t& Charge,
                          FormulaTextError& Error);

// The monoisotopic mass of the formula as written (isotope labels honoured); false when an
// isotope's mass is not known.
bool FormulaExactMass(const TFormulaRec& Formula, double& Mass);
// The chemical weight: standard atomic weights, isotope masses for labelled entries.
double FormulaWeight(const TFormulaRec& Formula);

}  // namespace qel::python
