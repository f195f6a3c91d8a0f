#pragma once

#include "qe_cocoontag.h"
#include "qe_export.h"

class ENTITY_LIST;
class KVORQelmDocument;

/// The way into healing, and the body utilities that the healing jobs share.
class KVORQeRepairUtils {
 public:
  /// Heals the cocoon's bodies with the job that the `HealBodyPostProcess` options choose, and
  /// leaves the results in the cocoon. `callback`, which may be null, hears of the entities that
  /// are copied or lost.
  static void postProcessHeal(Qe_CocoonTag* cocoon,
                              KVOROldToNewMapping::EntityReplacementCallback_t* callback);

  /// Turns the point bodies that name a point set ("PSET", or else "MDI") into free vertices. A
  /// group for each set takes their place in the list.
  static void groupPSET(ENTITY_LIST& entities);
  /// Feeds the product-data hook, when a host has set it.
  static void MakeKVORQelmProductDataCallback(KVORQelmDocument* document, bool flag);

  // The repair of one body from each source system.
  static void postProcessRepairPs(Qe_BodyTag* body);
  static void postProcessRepairPSDirect(Qe_BodyTag* body);
  static void postProcessRepairProe(Qe_BodyTag* body);
  /// `newBodies` receives those that loop repair makes.
  static void postProcessRepairY4(Qe_BodyTag* body, Qe_BodyTags& newBodies);
  static void postProcessRepairY5(Qe_BodyTag* body);
  static void postProcessRepairJT(Qe_BodyTag* body);
  static bool SplitNonG1FacesUsingQelmAPI(Qe_BodyTag* body);
  /// Merges the edges that continue one another, in each of the cocoon's bodies.
  static void mergeC1Edges(Qe_CocoonTag* cocoon);

  enum Components { kShells = 0, kLumps = 1 };
  /// Whether vertices of two different shells, or lumps, of the body coincide.
  static bool HasOTVAcrossComponents(BODY* body, int components);
  /// Of each body of `in` whose shells touch, makes the first lump's further shells into bodies of
  /// their own, which are added to `out`.
  static void qe_separate_shells(const ENTITY_LIST& in, ENTITY_LIST& out);
  /// The same for the cocoon's bodies; the new ones join it.
  static void fixOTVRelatedToShell(Qe_CocoonTag* cocoon);
  /// Splits each body whose lumps touch, groups it with its pieces, and adds those to the list.
  static void SeparateLumpsIfOTV(ENTITY_LIST& bodies);
  /// Within the body, gives each connected piece a shell, and each outer shell a lump.
  static bool SeparateShellsAndLumps(Qe_BodyTag* body);

  /// Cuts wire edges at their kinks; with `fixVertices`, merges duplicate vertices of any body.
  static void splitWireBody(Qe_BodyTag* body, bool fixVertices);
  QE_EXPORT static void makeDoubleSided(FACE* face);
  static void makeDoubleSided(BODY* body);
  QE_EXPORT static void cleanup(BODY* body);
  /// Whether its first shell holds nothing, or it has none.
  static bool isEmpty(const BODY* body);
  static bool isOpenBody(const BODY* body);
  /// Whether it is a wire body of one edge without length.
  static bool isWireSmall(const Qe_BodyTag* body);
  QE_EXPORT static bool needsTrimming(const FACE* face);
  QE_EXPORT static void TrimBodyFaces(Qe_BodyTag* body);
};
