// A host that drives the connector's factories by hand: it reads a plate drawn in inches through
// the exporter, and has the importer build and heal it in a document in millimetres.

#include <cmath>
#include <iostream>

#include "kernel/edits/make.h"
#include "kernel/queries/measure.h"
#include "kernel/topology/walk.h"
#include "qe_factory.h"
#include "toolkit/qelm/qelm_document.h"
#include "toolkit/translation/converter.h"

namespace {

// The pointer passes through KVORRepresentation on its way from void, so that the downcast can
// apply a base offset; a cast straight to Representation would keep the address as it is.
template <class Representation>
KVORHandle<Representation> create(decltype(KVORCreateQelmBRepExporter) factory,
                                  KVORDocument& document) {
  void* made = nullptr;
  factory(&document, &made);
  return static_cast<Representation*>(static_cast<KVORRepresentation*>(made));
}

BODY* makePlate(double width, double height) {
  FACE* face = nullptr;
  BODY* body = nullptr;
  check_outcome(api_face_plane({0, 0, 0}, width, height, {0, 0, 1}, face));
  face->set_sides(DOUBLE_SIDED);
  check_outcome(api_mk_by_faces({face}, body));
  return body;
}

// Runs each step even when an earlier one has failed, since &= does not skip its right side; only
// the merged result tells the caller.
KVORResult translate(KVORDocument& source, KVORDocument& target) {
  KVORConverter converter;
  // Declared after the converter and before both handles, so it is destroyed once they are gone
  // and while the converter still lives.
  const KVORConverter::Session session(converter, &source, &target);
  const auto exporter = create<KVORExportRepresentation>(KVORCreateQelmBRepExporter, source);
  const auto importer = create<KVORImportRepresentation>(KVORCreateQelmBRepImporter, target);

  KVORResult result = importer->InitializeOptions();
  result &= importer->SetExporterOptions(exporter);
  result &= exporter->DoPreProcess();
  result &= importer->Import(exporter);
  result &= importer->PostProcess();
  return result;
}

}  // namespace

int main() {
  KVORQelmDocument source, target;
  source.SetUnit(KVORUnit::Inch);
  source.AppendNativeEntityList({makePlate(1, 2)});
  if (translate(source, target) != KVOR_RESULT_SUCCESS) return 1;

  // An inch is 25.4 millimetres, so the 1 by 2 plate must measure 2 · 645.16 = 1290.32.
  const double area = ent_area_prop(target.GetNativeEntityList()->first());
  std::cout << "2 square inches are " << area << " square millimetres\n";
  return std::abs(area - 2 * 25.4 * 25.4) < 1e-6 ? 0 : 1;
}
