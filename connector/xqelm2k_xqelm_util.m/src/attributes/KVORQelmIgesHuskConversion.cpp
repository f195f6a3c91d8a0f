// The members of KVORQelmBRepAttribTransfer that turn IGES husk attributes into named ones.

#include <algorithm>
#include <climits>
#include <cmath>

#include "KVORIGESHuskAttrib.h"
#include "KVORQelmBRepAttribTransfer.h"
#include "kernel/attributes/named.h"
#include "kernel/topology/walk.h"

namespace {

/// Collects every husk of the class, whether or not `write` makes anything of it.
template <class Husk, class Write>
bool convertEach(ENTITY* entity, ENTITY_LIST& husks, Write write) {
  // False means that there was nothing to search. True does not promise that a husk of this class
  // was found.
  if (!entity || !entity->attrib()) return false;
  for (Husk* husk : attribsOf<Husk>(entity)) {
    // The husks are only gathered here and stay on the entity, so the loop does not remove what it
    // walks over; the caller decides when they go.
    husks.add(husk);
    // A block for each husk keeps a failure with one from stopping the rest.
    apiBlock([&] { write(*husk); });
  }
  return true;
}

void addUnlessNegative(ENTITY* entity, std::string_view name, int value) {
  // Zero is a value like the others and is written.
  if (value >= 0) api_add_generic_named_attribute(entity, name, value);
}

/// -1 when it lists none.
int firstLayerOf(const ATTRIB_DRUV_IGES_LAYER& husk) {
  std::vector<int> layers;
  // For a single layer the size getter supplies the layer number itself. Of several layers just
  // the first survives, so 12 and 40 become 12.
  if (!husk.get_mult_layer(layers)) return husk.get_layer_size();
  return layers.empty() ? -1 : layers.front();
}

rgb_color clamped(const rgb_color& color) {
  // A part of 1.7 becomes 1 and one of -0.2 becomes 0. Written this way round, the test also turns
  // a part that is not a number into 0.
  const auto unit = [](double part) { return part > 0 ? std::min(part, 1.0) : 0; };
  return {unit(color.red), unit(color.green), unit(color.blue)};
}

}  // namespace

bool KVORQelmBRepAttribTransfer::transferOldIgesHuskID(ENTITY* entity, ENTITY_LIST& husks) {
  return convertEach<ATTRIB_DRUV_IGES_DE_ENTRY>(entity, husks, [&](const auto& husk) {
    // An entry number of 17 is written as "DE:17"; zero and negative numbers stand for no entry.
    if (husk.get_de_entry() <= 0) return;
    api_add_generic_named_attribute(entity, "ATTRIB_XQELM_ID",
                                    "DE:" + std::to_string(husk.get_de_entry()));
  });
}

bool KVORQelmBRepAttribTransfer::transferOldIgesHuskLayers(ENTITY* entity, ENTITY_LIST& husks) {
  return convertEach<ATTRIB_DRUV_IGES_LAYER>(entity, husks, [&](const auto& husk) {
    addUnlessNegative(entity, "ATTRIB_XQELM_LAYER", firstLayerOf(husk));
  });
}

bool KVORQelmBRepAttribTransfer::transferOldIgesHuskLabels(ENTITY* entity, ENTITY_LIST& husks) {
  return convertEach<ATTRIB_DRUV_IGES_LABEL>(entity, husks, [&](const auto& husk) {
    if (!husk.label().empty())
      api_add_generic_named_attribute(entity, "ATTRIB_XQELM_NAME", husk.label());
  });
}

bool KVORQelmBRepAttribTransfer::transferOldIgesHuskColors(ENTITY* entity, ENTITY_LIST& husks) {
  return convertEach<ATTRIB_DRUV_IGES_COLOR>(
      entity, husks, [&](const auto& husk) { setColor(entity, clamped(husk.color())); });
}

bool KVORQelmBRepAttribTransfer::transferOldIgesHuskLineFonts(ENTITY* entity, ENTITY_LIST& husks) {
  return convertEach<ATTRIB_DRUV_IGES_LINEFONT>(entity, husks, [&](const auto& husk) {
    addUnlessNegative(entity, "ATTRIB_XQELM_LINEFONT", husk.font());
  });
}

bool KVORQelmBRepAttribTransfer::transferOldIgesHuskLineWeights(ENTITY* entity,
                                                                ENTITY_LIST& husks) {
  return convertEach<ATTRIB_DRUV_IGES_LINEWEIGHT>(entity, husks, [&](const auto& husk) {
    // The fraction goes first and the range is tested before the cast, since casting a double that
    // does not fit an int is undefined. So 2.9 gives 2, -0.5 gives 0, and a weight that is not a
    // number fails both comparisons.
    const double weight = std::trunc(husk.weight());
    if (weight >= 0 && weight <= INT_MAX)
      api_add_generic_named_attribute(entity, "ATTRIB_XQELM_LINEWEIGHT", static_cast<int>(weight));
  });
}

// The result tells only whether there was an entity; what the single conversions return is
// dropped.
bool KVORQelmBRepAttribTransfer::transferOldIgesHuskAttributes(ENTITY* entity, ENTITY_LIST& husks) {
  for (const auto convert :
       {transferOldIgesHuskID, transferOldIgesHuskLayers, transferOldIgesHuskLabels,
        transferOldIgesHuskColors, transferOldIgesHuskLineFonts, transferOldIgesHuskLineWeights}) {
    convert(entity, husks);
  }
  return entity;
}

bool KVORQelmBRepAttribTransfer::transferOldIgesHuskAttributesRecursively(BODY* body) {
  if (!body) return false;
  // The owners are listed before a conversion touches them. Attributes on other parts of the body,
  // such as loops and coedges, are not visited.
  ENTITY_LIST owners{body};
  owners.add_all(facesOf(body));
  owners.add_all(edgesOf(body));
  owners.add_all(verticesOf(body));

  ENTITY_LIST husks;
  for (ENTITY* owner : owners) transferOldIgesHuskAttributes(owner, husks);
  // The husks go after the last owner has been converted, including those from which no named
  // attribute was made. Losing them earlier would pull them out from under the walks above.
  for (ENTITY* husk : husks) husk->lose();
  return true;
}
