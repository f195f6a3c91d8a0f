#pragma once

#include "qe_cocoontag.h"

class Qe_DocumentTag;

/// Prepares bodies so that the system an export is meant for can take them. The first of the
/// `PreprocessBodyPreProcess` options that is on chooses the steps. A step that fails in the kernel
/// is undone, and the next one runs. Null documents and bodies are ignored.
class KVORPreprocessQelmUtils {
 public:
  /// Once for the document; it may change which bodies there are.
  static void preProcessBodies(Qe_DocumentTag* document);
  /// For each body, just before it is walked.
  static void PreProcessBody(Qe_BodyTag* body);
  /// Removes the edges that have both sides in one loop. True when a solid had any.
  static bool removeScarEdges(Qe_DocumentTag* document);

 private:
  static void preProcessBodiesY4(Qe_DocumentTag& document);
  static void preProcessBodiesY5(Qe_DocumentTag& document);
  static void PreProcessBodiesStep(Qe_DocumentTag& document);
  static void preProcessBodiesVda(Qe_DocumentTag& document);
  static void preProcessBodiesIges(Qe_DocumentTag& document);
  static void preProcessBodiesGeneric(Qe_DocumentTag& document);
  static void preProcessBodiesCompare(Qe_DocumentTag& document);
  static void preProcessBodiesDefault(Qe_DocumentTag& document);

  static void PreProcessBodyY4(Qe_BodyTag& body);
  static void PreProcessBodyY5(Qe_BodyTag& body);
  static void PreProcessBodyStep(Qe_BodyTag& body);
  static void PreProcessBodyVda(Qe_BodyTag& body);
  static void PreProcessBodyIges(Qe_BodyTag& body);
  static void PreProcessBodyGeneric(Qe_BodyTag& body);
  static void PreProcessBodyDefault(Qe_BodyTag& body);
  static bool removeScarEdges(Qe_BodyTag* body);
};
