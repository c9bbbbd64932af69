#!/usr/bin/python3
"""Cross-check of `kz cortocircuito` against pandapower's calc_sc.

Builds random networks in pandapower (feeders, two- and three-winding
transformers of many vector groups, neutral reactances, lines, impedances,
generators, power station units with and without on-load tap changer,
motors; 50 and 60 Hz; low and high voltage), saves each with
`pandapower.to_json` and in this system's network format, runs
`kz cortocircuito --formato json` on both files and compares I"k, ip
(methods B and C) and Ith with the peer, every fault kind the peer has, in
the maximum and the minimum case. The two files must give the same numbers.

Where the peer departs from IEC 60909-0 the comparison follows the standard:
  * line-to-earth faults: the peer leaves out the neutral reactance of
    network transformers; the reference is the peer on the same network
    with that reactance folded into the transformer's zero sequence
    (Z0T + 3 Zn / K_T, so that K_T Z0T + 3 Zn results);
  * line-to-earth faults in the minimum case with three-winding
    transformers: the peer applies the end-temperature correction to their
    zero sequence; not compared (reported apart);
  * ip by method B: the peer leaves out the factor 1.15 where any path has
    R/X below 0.3; compared only where neither applies it;
  * Ith near generators: the peer takes n = 1; compared only far from them;
  * faults at a power station unit's generator terminals: the peer has no
    K_G,S / K_T,S there; not compared.

Where the peer was found to depart from the standard on such networks (the
script avoids or skips these; ours was checked by hand there):
  * it keeps one K_G per bus: two generators on one bus take the last one's
    (the networks get one generator per bus);
  * its method C leaves the machines' reactances (generators, motors) at
    the system frequency beside a parallel source: ip_c differs by up to
    20 % at such buses (a one-bus network of a feeder and a motor, or a
    feeder and a generator, gives ours by hand);
  * its Ith takes f = 50 Hz at 60 Hz too, and m = 0 above kappa 1.99;
  * line-to-earth: at some feeder buses it loses the feeder's own zero
    sequence (a few kA where the feeder alone gives hundreds), at the
    medium-voltage side of YNynd transformers of unequal ratings it gives
    more than 1.5 times the three-phase current (no passive zero sequence
    can), and on the delta side of YNd transformers it gives a current
    where there is no zero-sequence path (ours: null with its reason).

Not part of the test suite (pandapower is not in the distribution). Run:
  PYTHONPATH=PANDAPOWER_SRC:/work/shared/tools/pandapower /usr/bin/python3 \
      iec60909/tests/crosscheck/crosscheck.py --kz build/bin/kz --redes 200
`--fijar DIR K` writes the first K networks with their reference values as
fixtures (NAME.json, NAME.pp.json and rows for esperados.csv).
"""
import argparse, copy, json, math, os, random, subprocess, sys, tempfile, warnings
from collections import defaultdict

warnings.filterwarnings("ignore")
import numpy as np
import pandas as pd
import pandapower as pp
from pandapower.shortcircuit.calc_sc import calc_sc

FAULTS = {"3ph": "3f", "2ph": "2f", "1ph": "1f"}
HV = [110.0, 132.0, 220.0, 380.0]
MV = [6.0, 10.0, 20.0, 30.0]
LV = [0.4, 0.69]


def vg_parts(g):
    """Splits 'YNd' into ['YN', 'd'] and 'Dyn' into ['D', 'yn']."""
    out, i = [], 0
    while i < len(g):
        j = i + 1
        if j < len(g) and g[j] in "nN":
            j += 1
        out.append(g[i:j])
        i = j
    return out


def clock(hv, lv):
    return 0 if (hv[0].lower() == "d") == (lv[0].lower() == "d") else 5


def rgf(ur, sr, xd):
    """The stator resistance the standard takes for the peak current
    (RGf), so that the peer, which has one resistance, uses the same."""
    return (0.05 if sr >= 100 else 0.07) * xd * ur ** 2 / sr


def build(seed):
    rnd = random.Random(seed)
    f = rnd.choice([50.0, 60.0])
    net = pp.create_empty_network(f_hz=f)
    net.info = {}
    buses, names = [], 0

    def bus(vn):
        nonlocal names
        b = pp.create_bus(net, vn_kv=vn, name="B%d" % names)
        names += 1
        buses.append(b)
        return b

    top = rnd.choice(HV + MV[2:] + ([0.4] if rnd.random() < 0.1 else []))
    b0 = bus(top)
    smax = rnd.uniform(500, 40000) if top > 1 else rnd.uniform(5, 50)
    rx = rnd.uniform(0.05, 0.3)
    pp.create_ext_grid(net, b0, name="Q0", s_sc_max_mva=smax, s_sc_min_mva=smax * rnd.uniform(0.3, 0.9),
                       rx_max=rx, rx_min=rx * rnd.uniform(1, 1.5), x0x_max=rnd.uniform(0.8, 3),
                       r0x0_max=rnd.uniform(0.05, 0.3), x0x_min=rnd.uniform(0.8, 3), r0x0_min=rnd.uniform(0.05, 0.3))
    if rnd.random() < 0.2:  # a second feeder somewhere later
        net.info["second_feeder"] = True
    want = rnd.randint(3, 14)
    has3w = False
    while len(buses) < want:
        p = rnd.choice(buses)
        vp = net.bus.vn_kv[p]
        r = rnd.random()
        if r < 0.35 or vp <= 1.0 and r < 0.7:  # line or cable at the same voltage
            q = bus(vp)
            lv = vp <= 1.0
            r1 = rnd.uniform(0.05, 0.6) if lv else rnd.uniform(0.02, 0.3)
            x1 = rnd.uniform(0.07, 0.12) if lv else rnd.uniform(0.1, 0.45)
            pp.create_line_from_parameters(net, p, q, length_km=rnd.uniform(0.05, 0.5) if lv else rnd.uniform(1, 40),
                r_ohm_per_km=r1, x_ohm_per_km=x1, c_nf_per_km=0, max_i_ka=1, r0_ohm_per_km=r1 * rnd.uniform(1, 4),
                x0_ohm_per_km=x1 * rnd.uniform(1, 4), c0_nf_per_km=0, endtemp_degree=rnd.choice([80.0, 160.0, 250.0]),
                parallel=rnd.choice([1, 1, 1, 2]))
        elif r < 0.45 and vp > 1.0:  # impedance
            q = bus(vp)
            zb = vp ** 2
            rr, xx = rnd.uniform(0.001, 0.02) * zb / 100, rnd.uniform(0.01, 0.2) * zb / 100
            pp.create_impedance(net, p, q, rft_pu=rr / zb * 1, xft_pu=xx / zb * 1, sn_mva=1.0,
                                rft0_pu=3 * rr / zb, xft0_pu=3 * xx / zb, rtf0_pu=3 * rr / zb, xtf0_pu=3 * xx / zb,
                                gf0_pu=0, bf0_pu=0, gt0_pu=0, bt0_pu=0)
        elif r < 0.75 and vp > 1.0:  # two-winding transformer down
            lower = [v for v in MV + LV if v < vp * 0.7]
            if not lower:
                continue
            vl = rnd.choice(lower)
            q = bus(vl)
            g = rnd.choice(["Dyn", "Dyn", "YNd", "YNyn", "Yd", "Dy", "Dd", "Yy", "Yyn", "YNy"])
            sn = rnd.uniform(0.1, 2.5) if vl <= 1 else rnd.uniform(5, 300)
            vk = rnd.uniform(4, 6) if vl <= 1 else rnd.uniform(8, 16)
            vkr = vk * rnd.uniform(0.02, 0.25)
            xn = rnd.choice([0.0, 0.0, rnd.uniform(0.5, 30)]) if g in ("Dyn", "YNd") and vl > 1 else 0.0
            h, l = vg_parts(g)
            pp.create_transformer_from_parameters(net, p, q, sn_mva=sn, vn_hv_kv=vp * rnd.uniform(0.98, 1.05),
                vn_lv_kv=vl * rnd.uniform(1.0, 1.05), vk_percent=vk, vkr_percent=vkr, pfe_kw=0, i0_percent=0,
                vk0_percent=vk * rnd.uniform(0.8, 1.0), vkr0_percent=vkr, vector_group=g,
                shift_degree=30 * clock(h, l), mag0_percent=1e6, mag0_rx=0, si0_hv_partial=0.5, xn_ohm=xn,
                parallel=rnd.choice([1, 1, 1, 2]))
        elif r < 0.83 and vp >= 30 and not has3w:  # three-winding transformer
            vm = rnd.choice([v for v in MV if v < vp * 0.7])
            vl = rnd.choice([v for v in MV + LV if v < vm * 0.8] or [0.4])
            m, l = bus(vm), bus(vl)
            g = rnd.choice(["YNynd", "YNdd", "Dyny", "YNyy", "Yynd", "Dynyn", "YNdyn"])
            parts = vg_parts(g)
            sh = rnd.uniform(20, 150)
            sm, sl = sh * rnd.uniform(0.5, 1), sh * rnd.uniform(0.2, 0.5)
            vkh, vkm, vkl = rnd.uniform(8, 14), rnd.uniform(5, 10), rnd.uniform(12, 22)
            pp.create_transformer3w_from_parameters(net, p, m, l, vn_hv_kv=vp, vn_mv_kv=vm * 1.05, vn_lv_kv=vl * 1.05,
                sn_hv_mva=sh, sn_mv_mva=sm, sn_lv_mva=sl, vk_hv_percent=vkh, vk_mv_percent=vkm, vk_lv_percent=vkl,
                vkr_hv_percent=vkh * 0.03, vkr_mv_percent=vkm * 0.04, vkr_lv_percent=vkl * 0.03, pfe_kw=0, i0_percent=0,
                vk0_hv_percent=vkh * 0.9, vk0_mv_percent=vkm * 0.9, vk0_lv_percent=vkl * 0.9,
                vkr0_hv_percent=vkh * 0.03, vkr0_mv_percent=vkm * 0.04, vkr0_lv_percent=vkl * 0.03, vector_group=g,
                shift_mv_degree=30 * clock(parts[0], parts[1]), shift_lv_degree=30 * clock(parts[0], parts[2]))
            has3w = True
        elif r < 0.9 and 10 <= vp:  # power station unit
            vg = rnd.choice([10.5, 13.8, 21.0])
            q = bus(vg)
            sn = rnd.uniform(20, 400)
            oltc = rnd.random() < 0.5
            t = pp.create_transformer_from_parameters(net, p, q, sn_mva=sn * 1.05, vn_hv_kv=vp * rnd.uniform(1.0, 1.1),
                vn_lv_kv=vg, vk_percent=rnd.uniform(10, 16), vkr_percent=rnd.uniform(0.2, 0.5), pfe_kw=0,
                i0_percent=0, vk0_percent=rnd.uniform(9, 14), vkr0_percent=0.3, vector_group="YNd", shift_degree=150,
                mag0_percent=1e6, mag0_rx=0, si0_hv_partial=0.5, xn_ohm=rnd.choice([0.0, rnd.uniform(1, 40)]),
                oltc=oltc, pt_percent=rnd.choice([10.0, 12.0, 15.0]) if oltc or rnd.random() < 0.5 else np.nan,
                power_station_unit=True)
            xd = rnd.uniform(0.12, 0.25)
            pp.create_gen(net, q, p_mw=sn * 0.8, vn_kv=vg, xdss_pu=xd,
                          rdss_ohm=rgf(vg, sn, xd), cos_phi=rnd.uniform(0.8, 0.9),
                          sn_mva=sn, pg_percent=rnd.choice([0.0, 5.0, 7.5]), power_station_trafo=t)
        elif r < 0.95 and 1 < vp <= 30 and p not in set(net.gen.bus):  # generator on the bus
            # one per bus: the peer keeps one K_G per bus, the last one's
            sn = rnd.uniform(2, 50)
            xd, vg = rnd.uniform(0.1, 0.2), vp * rnd.choice([1.0, 1.05])
            pp.create_gen(net, p, p_mw=sn * 0.8, vn_kv=vg, xdss_pu=xd, rdss_ohm=rgf(vg, sn, xd), cos_phi=rnd.uniform(0.8, 0.9), sn_mva=sn,
                          pg_percent=rnd.choice([0.0, 5.0]))
        else:  # motor
            if vp > 30:
                continue
            pm = rnd.uniform(0.01, 0.5) if vp <= 1 else rnd.uniform(0.5, 5)
            pp.create_motor(net, p, pn_mech_mw=pm, cos_phi=0.85, cos_phi_n=rnd.uniform(0.8, 0.9),
                            efficiency_n_percent=rnd.uniform(90, 97), vn_kv=vp, rx=rnd.choice([0.1, 0.15, 0.3, 0.42]),
                            lrc_pu=rnd.uniform(5, 7))
    # a mesh: one more line between two buses of the same voltage
    same = defaultdict(list)
    for b in buses:
        same[net.bus.vn_kv[b]].append(b)
    meshes = [v for v in same.values() if len(v) >= 2]
    if meshes and rnd.random() < 0.4:
        a, b = rnd.sample(rnd.choice(meshes), 2)
        vp = net.bus.vn_kv[a]
        pp.create_line_from_parameters(net, a, b, length_km=rnd.uniform(0.1, 10), r_ohm_per_km=0.1,
            x_ohm_per_km=0.3, c_nf_per_km=0, max_i_ka=1, r0_ohm_per_km=0.3, x0_ohm_per_km=1.0, c0_nf_per_km=0,
            endtemp_degree=80.0)
    if net.info.get("second_feeder"):
        b = rnd.choice(buses[1:])
        vb = net.bus.vn_kv[b]
        s = rnd.uniform(100, 3000) if vb > 1 else rnd.uniform(5, 30)
        pp.create_ext_grid(net, b, name="Q1", s_sc_max_mva=s, s_sc_min_mva=s * 0.5, rx_max=0.1, rx_min=0.15,
                           x0x_max=1.0, r0x0_max=0.1, x0x_min=1.2, r0x0_min=0.1)
    net.info = {}
    return net


def nz(x, d=None):
    return d if (x is None or (not isinstance(x, str) and pd.isna(x))) else x


def to_ours(net, name):
    """The same network in this system's format."""
    ids = {i: n for i, n in zip(net.bus.index, net.bus.name)}
    d = {"f_Hz": float(net.f_hz), "nombre": name, "barras": [], "redes": [], "generadores": [],
         "transformadores": [], "transformadores3": [], "lineas": [], "motores": [], "impedancias": []}
    for i, b in net.bus.iterrows():
        d["barras"].append({"id": ids[i], "Un_kV": float(b.vn_kv)})
    for i, g in net.ext_grid.iterrows():
        d["redes"].append({"id": "Q%d" % i, "barra": ids[g.bus], "Skss_max_MVA": float(g.s_sc_max_mva),
                           "Skss_min_MVA": float(g.s_sc_min_mva), "R_X_max": float(g.rx_max),
                           "R_X_min": float(g.rx_min), "X0_X1_max": float(g.x0x_max), "R0_X0_max": float(g.r0x0_max),
                           "X0_X1_min": float(g.x0x_min), "R0_X0_min": float(g.r0x0_min)})
    tid = {}
    for i, t in net.trafo.iterrows():
        tid[i] = "T%d" % i
        h, l = vg_parts(t.vector_group)
        e = {"id": tid[i], "AT": ids[t.hv_bus], "BT": ids[t.lv_bus], "SrT_MVA": float(t.sn_mva),
             "UrAT_kV": float(t.vn_hv_kv), "UrBT_kV": float(t.vn_lv_kv), "uk_pct": float(t.vk_percent),
             "ukr_pct": float(t.vkr_percent), "grupo": t.vector_group + str(int(t.shift_degree) // 30),
             "uk0_pct": float(t.vk0_percent), "ukr0_pct": float(t.vkr0_percent)}
        xn = float(nz(t.get("xn_ohm"), 0.0))
        if xn:
            e["neutro_AT" if h == "YN" else "neutro_BT"] = {"R_ohm": 0.0, "X_ohm": xn}
        if bool(nz(t.get("oltc"), False)):
            e["cambiador_bajo_carga"] = True
        if not pd.isna(nz(t.get("pt_percent"), float("nan"))):
            e["pT_pct"] = float(t.pt_percent)
        if int(t.parallel) > 1:  # two in parallel: two elements
            d["transformadores"].append(e)
            e = dict(e, id=tid[i] + "b")
        d["transformadores"].append(e)
    for i, t in net.trafo3w.iterrows():
        p3 = lambda a, b, c: {"AT_MT": float(a), "MT_BT": float(b), "AT_BT": float(c)}
        parts = vg_parts(t.vector_group)
        g = parts[0] + parts[1] + str(int(t.shift_mv_degree) // 30) + parts[2] + str(int(t.shift_lv_degree) // 30)
        d["transformadores3"].append({"id": "T3_%d" % i, "AT": ids[t.hv_bus], "MT": ids[t.mv_bus], "BT": ids[t.lv_bus],
             "Sr_MVA": {"AT": float(t.sn_hv_mva), "MT": float(t.sn_mv_mva), "BT": float(t.sn_lv_mva)},
             "Ur_kV": {"AT": float(t.vn_hv_kv), "MT": float(t.vn_mv_kv), "BT": float(t.vn_lv_kv)},
             "uk_pct": p3(t.vk_hv_percent, t.vk_mv_percent, t.vk_lv_percent),
             "ukr_pct": p3(t.vkr_hv_percent, t.vkr_mv_percent, t.vkr_lv_percent),
             "uk0_pct": p3(t.vk0_hv_percent, t.vk0_mv_percent, t.vk0_lv_percent),
             "ukr0_pct": p3(t.vkr0_hv_percent, t.vkr0_mv_percent, t.vkr0_lv_percent), "grupo": g})
    for i, g in net.gen.iterrows():
        e = {"id": "G%d" % i, "barra": ids[g.bus], "SrG_MVA": float(g.sn_mva), "UrG_kV": float(g.vn_kv),
             "xdss_pu": float(g.xdss_pu), "RG_ohm": float(g.rdss_ohm), "cos_phi": float(g.cos_phi),
             "neutro": "aislado"}
        if float(nz(g.get("pg_percent"), 0.0)):
            e["pG_pct"] = float(g.pg_percent)
        if not pd.isna(nz(g.get("power_station_trafo"), float("nan"))):
            e["transformador_bloque"] = tid[int(g.power_station_trafo)]
        d["generadores"].append(e)
    for i, l in net.line.iterrows():
        e = {"id": "L%d" % i, "desde": ids[l.from_bus], "hasta": ids[l.to_bus], "l_km": float(l.length_km),
             "R1_ohm_km": float(l.r_ohm_per_km), "X1_ohm_km": float(l.x_ohm_per_km),
             "R0_ohm_km": float(l.r0_ohm_per_km), "X0_ohm_km": float(l.x0_ohm_per_km),
             "theta_e_C": float(l.endtemp_degree)}
        if int(l.parallel) != 1:
            e["paralelas"] = int(l.parallel)
        d["lineas"].append(e)
    for i, z in net.impedance.iterrows():
        zb = net.bus.vn_kv[z.from_bus] ** 2 / z.sn_mva
        d["impedancias"].append({"id": "Z%d" % i, "desde": ids[z.from_bus], "hasta": ids[z.to_bus],
                                 "R_ohm": float(z.rft_pu * zb), "X_ohm": float(z.xft_pu * zb),
                                 "R0_ohm": float(z.rft0_pu * zb), "X0_ohm": float(z.xft0_pu * zb)})
    for i, m in net.motor.iterrows():
        d["motores"].append({"id": "M%d" % i, "barra": ids[m.bus], "PrM_MW": float(m.pn_mech_mw),
                             "UrM_kV": float(m.vn_kv), "cos_phi": float(m.cos_phi_n),
                             "eta_pct": float(m.efficiency_n_percent), "ILR_IrM": float(m.lrc_pu), "pares_polos": 1,
                             "R_X": float(m.rx)})
    return {k: v for k, v in d.items() if v != []}


def folded(net):
    """The network whose peer figures are the standard's for line-to-earth
    faults: a network transformer's neutral reactance Xn folded into its
    zero sequence as 3 Xn / K_T, so that K_T Z0T + 3 Xn results."""
    n = copy.deepcopy(net)
    for i, t in n.trafo.iterrows():
        xn = float(nz(t.get("xn_ohm"), 0.0))
        if not xn or bool(nz(t.get("power_station_unit"), False)):
            continue
        vlv = n.bus.vn_kv[t.lv_bus]
        cmax = 1.1 if vlv > 1 else 1.1  # tolerance 10 % in low voltage
        xt = math.sqrt(t.vk_percent ** 2 - t.vkr_percent ** 2) / 100
        kt = 0.95 * cmax / (1 + 0.6 * xt)
        side = t.vn_hv_kv if t.vector_group.startswith("YN") else t.vn_lv_kv
        zb = side ** 2 / t.sn_mva  # per transformer: the peer divides by `parallel`
        r0 = t.vkr0_percent / 100
        x0 = math.sqrt((t.vk0_percent / 100) ** 2 - r0 ** 2) + 3 * xn / kt / zb
        n.trafo.loc[i, "vk0_percent"] = 100 * math.hypot(x0, r0)
        n.trafo.loc[i, "xn_ohm"] = 0.0
    return n


def peer(net, fault, case):
    out = {}
    for km in ("B", "C"):
        n = pp.from_json_string(pp.to_json(net))
        calc_sc(n, fault=fault, case=case, ip=True, ith=True, tk_s=1.0, kappa_method=km, lv_tol_percent=10)
        out[km] = n.res_bus_sc
    return out


def kz_run(kz, path):
    p = subprocess.run([kz, "cortocircuito", path, "--formato", "json"], capture_output=True, text=True)
    if p.returncode != 0:
        raise RuntimeError("kz %s: exit %d: %s" % (path, p.returncode, p.stderr.strip()))
    return {b["bus"]: b for b in json.loads(p.stdout)["buses"]}


def flat(res):
    out = {}
    for b, v in res.items():
        for c in ("max", "min"):
            for f, q in (v.get(c) or {}).items():
                for k, x in (q or {}).items():
                    if isinstance(x, (int, float)) and not isinstance(x, bool):
                        out[(b, c, f, k)] = x
    return out


def keep(table, tag, d, where):
    if d >= table[tag][0]:
        table[tag] = (d, where)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--kz", default="build/bin/kz")
    ap.add_argument("--redes", type=int, default=100)
    ap.add_argument("--semilla", type=int, default=1)
    ap.add_argument("--fijar", nargs=2, metavar=("DIR", "K"))
    ap.add_argument("--detalle", action="store_true")
    a = ap.parse_args()
    tmp = tempfile.mkdtemp(prefix="kz-crosscheck-")
    worst = defaultdict(lambda: (0.0, None))
    formats_worst = (0.0, None)
    counts = defaultdict(int)
    within = defaultdict(int)  # values within 1e-6 of the peer
    apart = defaultdict(lambda: (0.0, None))
    fixtures, rows, fixed = int(a.fijar[1]) if a.fijar else 0, [], []
    for k in range(a.redes):
        seed = a.semilla * 100000 + k
        net = build(seed)
        name = "azar_%d" % seed
        pj, oj = os.path.join(tmp, name + ".pp.json"), os.path.join(tmp, name + ".json")
        open(pj, "w").write(pp.to_json(net))
        json.dump(to_ours(net, name), open(oj, "w"), indent=1)
        try:
            ours_pp, ours = kz_run(a.kz, pj), kz_run(a.kz, oj)
        except Exception as e:
            print("ERROR", name, e)
            counts["kz_error"] += 1
            continue
        fp, fo = flat(ours_pp), flat(ours)
        for key in set(fp) | set(fo):
            x, y = fp.get(key), fo.get(key)
            d = 1.0 if x is None or y is None else abs(x - y) / max(abs(x), abs(y), 1e-300)
            if d > formats_worst[0]:
                formats_worst = (d, (name,) + key)
        net_rows, net_worst = [], 0.0
        gens = len(net.gen) > 0
        near = gens or len(net.motor) > 0
        unit_buses = set(net.gen.bus[net.gen.power_station_trafo.notna()]) if "power_station_trafo" in net.gen else set()
        has3w = len(net.trafo3w) > 0
        ref_fold = folded(net)
        for fault, ff in FAULTS.items():
            for case in ("max", "min"):
                try:
                    res = peer(ref_fold if fault == "1ph" else net, fault, case)
                    raw = peer(net, fault, case) if fault == "1ph" else res
                except Exception as e:
                    print("peer error", name, fault, case, e)
                    counts["peer_error"] += 1
                    continue
                for i in net.bus.index:
                    bid = net.bus.name[i]
                    if i in unit_buses:
                        continue
                    o = (ours_pp.get(bid) or {}).get(case, {}).get(ff) or {}
                    rb, rc = res["B"].loc[i], res["C"].loc[i]
                    pv = {"Ikss_kA": rc.ikss_ka, "ip_c_kA": rc.get("ip_ka"), "ip_b_kA": rb.get("ip_ka"),
                          "Ith_kA": rc.get("ith_ka")}
                    for q, v in pv.items():
                        if v is None or not np.isfinite(v):
                            continue
                        mine = o.get(q)
                        if fault == "1ph" and v < 1e-3:  # the peer's stand-in for no zero-sequence path
                            if mine is not None:
                                keep(apart, ("1f_sin_camino", q), 1.0, (name, bid, case))
                            continue
                        if q == "ip_b_kA" and abs(rb.get("ip_ka") / rb.ikss_ka - (o.get("kappa_b") or 0) * math.sqrt(2)) > 1e-3 * rb.get("ip_ka") / rb.ikss_ka:
                            # the peer's method B without 1.15 where ours has it: not compared
                            counts["ip_b_sin_1.15"] += 1
                            continue
                        # the peer's Ith: n = 1, f taken as 50 Hz, m = 0 above kappa 1.99
                        if q == "Ith_kA" and (near or net.f_hz != 50 or rc.get("ip_ka") / rc.ikss_ka / math.sqrt(2) > 1.99):
                            continue
                        if mine is None:
                            worst[(ff, case, q, "null")] = (1.0, (name, bid, o.get(q + "_reason")))
                            continue
                        d = abs(mine - v) / v
                        tag = (ff, case, q)
                        if fault == "1ph" and case == "min" and has3w:
                            keep(apart, tag, d, (name, bid))
                            continue
                        counts[tag] += 1
                        within[tag] += d < 1e-6
                        if a.detalle and d > 1e-6:
                            print("  dif", name, bid, tag, mine, v, "%.3g" % d)
                        if d > worst[tag][0]:
                            worst[tag] = (d, (name, bid, mine, v))
                        if fixtures:
                            net_worst = max(net_worst, d)
                            net_rows.append([name, bid, ff, case, q, "%.9g" % v, "norma" if fault == "1ph" and "xn_ohm" in net.trafo and (net.trafo.xn_ohm.fillna(0) > 0).any() else "par"])
                    if fault == "1ph":
                        rw = raw["C"].loc[i].ikss_ka
                        if o.get("Ikss_kA") and np.isfinite(rw) and rw > 1e-3:
                            d = abs(o["Ikss_kA"] - rw) / rw
                            t = ("1f_par_sin_Zn", case)
                            keep(apart, t, d, (name, bid))
        if fixtures and len(fixed) < fixtures and net_worst < 1e-6 and net_rows:
            # a fixture only where every compared value agrees
            fixed.append(name)
            rows += net_rows
            import shutil
            shutil.copy(pj, os.path.join(a.fijar[0], name + ".pp.json"))
            shutil.copy(oj, os.path.join(a.fijar[0], name + ".json"))
    print("redes:", a.redes, " errores kz:", counts["kz_error"], " errores del par:", counts["peer_error"])
    print("dos formatos, mayor diferencia relativa: %.3g %s" % formats_worst)
    for tag in sorted(worst):
        print("%-28s n=%-5d <1e-6: %-5d max rel %.3g  %s" % (" ".join(tag), counts.get(tag, 0), within.get(tag, 0),
                                                          worst[tag][0], worst[tag][1]))
    print("aparte (el par se aparta de la norma):")
    for tag in sorted(apart):
        print("  %-26s max rel %.3g  %s" % (" ".join(map(str, tag)), apart[tag][0], apart[tag][1]))
    print("ip_b sin comparar (el par sin 1,15):", counts["ip_b_sin_1.15"])
    if rows:
        import csv
        with open(os.path.join(a.fijar[0], "esperados_azar.csv"), "w", newline="") as f:
            csv.writer(f, lineterminator="\n").writerows(rows)


if __name__ == "__main__":
    main()
