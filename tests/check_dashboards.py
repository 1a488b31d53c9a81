#!/usr/bin/env python3
"""check_dashboards.py DASHBOARD RULES METRICS_SOURCE: the Grafana dashboard is valid JSON whose
data source is a variable and whose panels, filtered by the line variable, query only metrics the
program exports; the Prometheus rules name only such metrics too. The exported names are the
string literals "tarmon_..." of the metrics module's source."""
import json
import re
import sys

METRIC = re.compile(r"\btarmon_[a-z_]+\b")


def main(dashboard_path, rules_path, source_path):
    exported = set(re.findall(r'"(tarmon_[a-z_]+)"', open(source_path, encoding="utf-8").read()))
    problems = []
    dashboard = json.load(open(dashboard_path, encoding="utf-8"))
    variables = {v["name"]: v for v in dashboard["templating"]["list"]}
    if variables.get("datasource", {}).get("type") != "datasource":
        problems.append("no data source variable")
    if "line" not in variables or "instance" not in variables["line"]["definition"]:
        problems.append("no line variable of the instance label")
    source = {"type": "prometheus", "uid": "${datasource}"}
    for panel in dashboard["panels"]:
        title = panel["title"]
        if panel.get("datasource") != source:
            problems.append(f"{title}: the data source is not the variable")
        if not panel.get("targets"):
            problems.append(f"{title}: no query")
        for target in panel.get("targets", []):
            expr = target["expr"]
            names = set(METRIC.findall(expr))
            if target.get("datasource") != source:
                problems.append(f"{title}: a query's data source is not the variable")
            if not names:
                problems.append(f"{title}: {expr} names no metric of the program")
            problems += [f"{title}: {name} is not exported" for name in sorted(names - exported)]
            if 'instance=~"$line"' not in expr:
                problems.append(f"{title}: {expr} does not follow the line variable")
    rules = open(rules_path, encoding="utf-8").read()
    problems += [f"rules: {name} is not exported" for name in sorted(set(METRIC.findall(rules)) - exported)]
    for problem in problems:
        print(problem)
    print(f"{len(dashboard['panels'])} panels, {len(exported)} exported metrics, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
