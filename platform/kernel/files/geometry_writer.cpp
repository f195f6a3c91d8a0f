/*
 * Writes curves, surfaces and pcurves as words and numbers in exactly the order in which
 * geometry_reader takes them, so a change to either has to be made in both. Analytic shapes are
 * written field by field by the overloads of write. Intcurves and splines write their own sense
 * and then hand their definition to write_shared, which writes it out once and later only refers
 * to it by number. Definitions can contain curves and surfaces, which come back through
 * write_curve and write_surface.
 */
#include <algorithm>

#include "kernel/files/geometry_io.h"
#include "kernel/geometry/analytic_surfaces.h"
#include "kernel/geometry/bs_surface.h"
#include "kernel/geometry/spl_sur.h"

namespace {

void writeKnots(entity_writer& out, const bspline::Knots& knots, bspline::Form form) {
  out.write_int(knots.degree());
  out.write_int(static_cast<int>(form));
  // The count covers the knots only. The reader derives the number of points from it: 8 knots of
  // degree 3 mean 4 points.
  out.write_int(std::ssize(knots.values()));
  for (const double knot : knots.values()) out.write_finite(knot);
}

/// Points stay homogeneous: dividing by the weights would not come back bit for bit.
void writePoints(entity_writer& out, const std::vector<bspline::Weighted>& points, bool flat) {
  // A single weight other than 1 makes every point carry one: weights 1, 0.5, 1 are all written,
  // whereas 1, 1, 1 leave just the flag.
  const bool rational = std::ranges::any_of(points, [](const auto& p) { return p.w != 1; });
  out.write_logical(rational);
  for (const bspline::Weighted& p : points) {
    out.write_finite(p.x);
    out.write_finite(p.y);
    if (!flat) out.write_finite(p.z);
    if (rational) out.write_finite(p.w);
  }
}

void writeBSpline(entity_writer& out, const bspline::Curve& c, bool flat) {
  writeKnots(out, c.knots(), c.form());
  writePoints(out, c.strip().points, flat);
}

void writeBs2(entity_writer& out, bs2_curve_view bs) { writeBSpline(out, bs->get_cur(), true); }

void writeNet(entity_writer& out, const bs3_surf_def& bs) {
  const bspline::Surface& net = bs.get_sur();
  // Each direction writes its knots, form and poles together, u before v, and the points follow
  // once both counts are known.
  for (const int direction : {0, 1}) {
    writeKnots(out, net.knots(direction), net.form(direction));
    out.write_int(bs.poles(direction));
  }
  writePoints(out, net.along(0).points, false);
}

void write(entity_writer& out, const straight& c) {
  out.write_position(c.root_point);
  out.write_vector(c.direction);
  out.write_finite(c.param_scale);
}

void write(entity_writer& out, const ellipse& c) {
  out.write_position(c.centre);
  out.write_vector(c.normal);
  out.write_vector(c.major_axis);
  out.write_finite(c.radius_ratio);
}

void write(entity_writer& out, const plane& s) {
  out.write_position(s.root_point);
  out.write_vector(s.normal);
  out.write_vector(s.u_deriv);
  out.write_logical(s.reverse_v);
}

void write(entity_writer& out, const cone& s) {
  // The base goes first as a complete ellipse, without a kind word, since the reader knows what to
  // expect there.
  write(out, s.base);
  for (const double value : {s.sine_angle, s.cosine_angle, s.u_param_scale})
    out.write_finite(value);
  out.write_logical(s.reverse_u);
}

void write(entity_writer& out, const sphere& s) {
  out.write_position(s.centre);
  out.write_finite(s.radius);
  out.write_vector(s.uv_oridir);
  out.write_vector(s.pole_dir);
  out.write_logical(s.reverse_v);
}

void write(entity_writer& out, const torus& s) {
  out.write_position(s.centre);
  out.write_vector(s.normal);
  out.write_finite(s.major_radius);
  out.write_finite(s.minor_radius);
  out.write_vector(s.uv_oridir);
  out.write_logical(s.reverse_v);
}

}  // namespace

// Definitions are recognised by address, so they have to stay alive for as long as the writer is
// in use; a new one at a reused address would be taken for the old.
template <class Write>
void geometry_writer::write_shared(const void* definition, Write write) {
  if (!definition) return write_word("none");
  if (const auto known = definitions_.find(definition); known != definitions_.end()) {
    write_word("ref");
    return write_int(known->second);
  }
  write();
  // Numbered only after it is written, and so after the definitions inside it, which is how the
  // reader counts. If a spun surface is the first definition and its profile an intcurve, the
  // intcurve becomes 0 and the surface 1.
  definitions_.emplace(definition, definitions_.size());
}

void geometry_writer::write_curve(const curve& c) {
  write_word(c.type_name());
  switch (c.type()) {
    case straight_type:
      write(*this, static_cast<const straight&>(c));
      break;
    case ellipse_type:
      write(*this, static_cast<const ellipse&>(c));
      break;
    case degenerate_type:
      write_position(static_cast<const degenerate_curve&>(c).root_point);
      break;
    case intcurve_type:
      write_intcurve(static_cast<const intcurve&>(c));
      break;
  }
  // Without the word "limits" the reader leaves the curve unlimited, so nothing needs to be
  // written for a whole one.
  if (!c.subsetted()) return;
  write_word("limits");
  write_interval(c.param_range());
  write_logical(c.opened());
}

void geometry_writer::write_intcurve(const intcurve& c) {
  // The sense stays outside the shared definition, because two curves may run along the same one
  // in opposite directions.
  write_logical(c.reversed());
  write_shared(c.definition().get(), [&] { write_int_cur(c); });
}

void geometry_writer::write_int_cur(const intcurve& c) {
  // Such a curve is given wholly by a surface and a path in its parameters, so neither a B-spline
  // in space nor a fit tolerance is written.
  if (c.kind() == par_int_cur_id) {
    write_word("image");
    write_surface(*c.surf1());
    return writeBs2(*this, c.pcur(1));
  }
  write_word("bspline");
  write_finite(c.fitol());
  writeBSpline(*this, c.cur()->get_cur(), false);
  for (const int index : {1, 2}) {
    // The pointer turns into a flag that says whether a surface follows; the pcurve has its own,
    // so either may be missing. Indices 1 and 2 here are the reader's slots 0 and 1.
    write_logical(c.surf(index));
    if (c.surf(index)) write_surface(*c.surf(index));
    write_logical(c.pcur(index));
    if (c.pcur(index)) writeBs2(*this, c.pcur(index));
  }
}

void geometry_writer::write_surface(const surface& s) {
  write_word(s.type_name());
  switch (s.type()) {
    case plane_type:
      write(*this, static_cast<const plane&>(s));
      break;
    case cone_type:
      write(*this, static_cast<const cone&>(s));
      break;
    case sphere_type:
      write(*this, static_cast<const sphere&>(s));
      break;
    case torus_type:
      write(*this, static_cast<const torus&>(s));
      break;
    case spline_type:
      write_spline(static_cast<const spline&>(s));
      break;
  }
  if (!s.subsetted()) return;
  write_word("uv_limits");
  // Both ranges are written even if just one direction is limited.
  for (const int direction : {0, 1}) write_interval(s.subset_range().range(direction));
}

void geometry_writer::write_spline(const spline& s) {
  write_logical(s.reversed());
  // The definition is dereferenced inside the lambda, which does not run when it is null.
  write_shared(s.definition(), [&] { write_spl_sur(s.get_spl_sur()); });
}

void geometry_writer::write_spl_sur(const spl_sur& definition) {
  const spl_sur_kind kind = definition.type();
  if (kind == rot_spl_sur_id) {
    const auto& spun = static_cast<const rot_spl_sur&>(definition);
    write_word("spun");
    write_curve(spun.profile());
    write_position(spun.axis_root());
    write_vector(spun.axis_direction());
  } else if (kind == sum_spl_sur_id || kind == sweep_spl_sur_id) {
    // A sweep shares the profile and path of a sum and adds its rail vector after them.
    const auto& sum = static_cast<const sum_spl_sur&>(definition);
    write_word(kind == sum_spl_sur_id ? "sum" : "sweep");
    write_curve(sum.profile());
    write_curve(sum.path());
    if (kind == sweep_spl_sur_id)
      write_vector(static_cast<const sweep_spl_sur&>(sum).get_rail_law().value());
  } else if (kind == off_spl_sur_id) {
    const auto& offset = static_cast<const off_spl_sur&>(definition);
    write_word("offset");
    write_surface(offset.get_progenitor());
    write_finite(offset.get_offset_distance());
  } else {
    // Every other kind is reduced to its net, with the kind and the fit tolerance kept beside it.
    // The reader accepts only the kinds listed in its isNetKind.
    write_word("net");
    write_int(kind);
    write_finite(definition.fitol());
    writeNet(*this, *definition.sur(-1));
  }
}

void geometry_writer::write_pcurve(const pcurve& p) {
  if (p.undefined()) return write_word("none");
  writeBs2(*this, p.cur());
  write_finite(p.fitol());
  write_logical(p.reversed());
  write_finite(p.offset().du);
  write_finite(p.offset().dv);
  // The surface is written in full with its kind word, and its definition, if it has one, is
  // shared with the face's surface and other users through write_shared.
  write_surface(p.surf());
}
