#pragma once

#include "qe_cocoontag.h"
#include "toolkit/base/identifier.h"

class FACE;
class Gk_ImportContext;
class KVORBRepExporter;
class KVORGeometryExporter;
class KVORQelmBRepImporter;
class Qe_FaceTag;
class Qe_ShellTag;
class plane;
class surface;

/// Builds kernel faces from source faces, one at a time and each with edges and vertices of its
/// own, and then makes sheet bodies of them. One creator serves one thread.
class outcome;

/// Ends the block of a face that got no surface from its source, unless bad data is accepted: such
/// a face fails the body that it was to be part of.
void requireSourceSurface(const FACE& face, const KVORIdentifier& sourceFace,
                          KVORBRepExporter& source);
/// Why the face failed its body, for the warning "FACE n of the body ...", when `failed` ended its
/// block so; null for any other failure.
const char* unmadeFaceReason(const outcome& failed);

class Qe_BaseStitchCreator {
 public:
  using Faces = KVORDynamicArray<Qe_FaceTag*>;

  /// The cocoon receives the bodies. Context and importer are borrowed, and may be null.
  Qe_BaseStitchCreator(Qe_CocoonTagHandle cocoon, const Gk_ImportContext* context,
                       KVORQelmBRepImporter* importer);

  /// A face with the source's loops as they stand; null when it cannot get its surface.
  /// `makeG1` is handed to the surface importer.
  Qe_FaceTag* CreateFace(const KVORIdentifier& sourceFace, KVORBRepExporter* source,
                         bool makeG1 = false);
  /// For a source face without loops: a square of its plane. Null on any other surface.
  Qe_FaceTag* CreateFaceFromFreeFaceSurface(const KVORIdentifier& sourceFace,
                                            KVORBRepExporter* source);
  /// A face over a whole free surface, or null. Unlike the others it does not join the face list.
  FACE* CreateFaceFromFreeSurface(const KVORGeometryExporter* geometry,
                                  const KVORIdentifier& sourceSurface);
  /// The face trimmed from the source's boundary curves, which are repaired first; or none.
  Faces CreateSheets(const KVORIdentifier& sourceFace, KVORBRepExporter* source);

  void AddFacesToFaceList(const Faces& faces);
  /// Replaces the cocoon's bodies by one sheet for each face made, or with
  /// `AllSheetsInSingleBody` by one body with a lump for each.
  void MakeSheets();
  Qe_CocoonTagHandle getCocoon() const { return cocoon_; }

 protected:
  /// A plane gives a square of that side.
  static FACE* CreateFaceFromSurface(const surface* equation, double side);
  Qe_FaceTag* CreateFaceFromPlane(const plane& equation, double side);

 private:
  Qe_CocoonTagHandle cocoon_;
  const Gk_ImportContext* context_;
  Faces faces_;
  KVORQelmBRepImporter* importer_;
};

/// A new kernel shell that starts at one face.
class Qe_StitchShell {
 public:
  explicit Qe_StitchShell(Qe_FaceTag* face);
  Qe_ShellTag* getShell() const { return shell_; }

 private:
  Qe_ShellTag* shell_;
};
