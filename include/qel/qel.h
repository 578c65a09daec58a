// The whole public API of qel. Includes no third-party header.
#pragma once

#include <qel/array1.h>
#include <qel/platform.h>
#include <qel/textfile.h>
#include <qel/streams.h>
#include <qel/gzip.h>
#include <qel/support.h>
#include <qel/elements.h>
#include <qel/valence.h>
#include <qel/ctab.h>
#include <qel/formula.h>
#include <qel/mass_spec.h>
#include <qel/molecule.h>
#include <qel/io.h>
#include <qel/molecule_io.h>
#include <qel/smiles.h>
#include <qel/analysis.h>
#include <qel/stereo.h>
#include <qel/inchi.h>
#include <qel/search.h>
#include <qel/graphics.h>
#include <qel/chemgraph.h>
#include <qel/depict.h>
#include <qel/molform.h>
#include <qel/version.h>
